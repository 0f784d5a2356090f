// A shop's first day as a user types it, inside the real main window after a real login on a
// fresh account set: a purchase bill typed from the keyboard only (code + Enter finds the ware,
// Tab and Enter go to the next cell, the amount follows every committed quantity and price),
// posted with a number; 红冲 from the business journal and 批量过账 from the draft list, with the
// modal seam answering as the real message form does and once with 是 clicked on the real form;
// the close question of an unsaved bill asked once.
#include "MainWindow.h"
#include "helper_wizard.h"
#include "MasterDataFixture.h"
#include "DemoShopFixture.h"
#include "uQueryStockWare.h"
#include "../../retail/tests/helper_retail.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBaseBillForm.h"
#include "uBasicInfoList.h"
#include "uBasicInfoWare.h"
#include "uBillCalc.h"
#include "uBill_SellBuy.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uLogin.h"
#include "uMathPublic.h"
#include "uMessageForm.h"
#include "uQueryDraftBill.h"
#include "uQueryFareCourse.h"
#include "uSeams.h"
#include "uSelectBasicForm.h"
#include "uShowMsg.h"
#include "uStartup.h"
#include "uStringExGrid.h"
#include "uSubsystems.h"
#include "uToolbarItems.h"
#include "uExEdit.h"
#include "uSysHelpers.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTabWidget>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

class Typing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PrepareProgramStart(home.path(), server.port());
        md = testkit::buildMasterDataFixture(server, 12);
        server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'"));   // the books are open
    }
    void TearDown() override { EndProgramTest(); }
    void logIn(TfrmMainWindow& w, const QString& user = QStringLiteral("系统管理员"), const QString& password = QString())
    {
        ShowLoginDialogProc = [this, user, password]() {
            TfrmLogin f;
            f.btnNextClick();
            f.SelectAccountSet(server.accountSet());
            f.btnNextClick();
            f.cbxUserList->setCurrentIndex(f.cbxUserList->findText(user));
            f.edtPassword->setText(password);
            f.btnNextClick();
            return f.result() == QDialog::Accepted;
        };
        w.resize(1280, 800);
        w.show();
        w.Timer1Timer();
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(&w);
        ASSERT_FALSE(LoginAborted);
    }
    // A clerk, 张三, with every right but 529 (purchase prices and costs), no password.
    void makeClerk()
    {
        QString limit(1200 * 7, QLatin1Char('1'));
        for (int op = 0; op < 7; ++op)
            limit[529 * 7 + op] = QLatin1Char('0');
        server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName, ShortName, CompanyID) "
                                  "VALUES ('0000000001', '00000', 0, 1, '001', '张三', '张三', '00000')"));
        server.sql(QStringLiteral("INSERT INTO AAAAACV (PersonID, PASSWORD, \"LIMIT\", SysID) VALUES ('0000000001', '', '%1', 0)").arg(limit));
    }
    // Runs Act while each modal dialog of type D that shows is handled by Handle (with its number
    // from 0: an editor opens again for the next record). How many showed.
    template <typename D>
    static int whileModal(const std::function<void(D*, int)>& Handle, const std::function<void()>& Act)
    {
        int shown = 0;
        QPointer<D> last;
        QTimer t;
        t.setInterval(20);
        QObject::connect(&t, &QTimer::timeout, [&] {
            auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible() || d == last)
                return;
            last = d;
            Handle(d, shown++);
        });
        t.start();
        Act();
        t.stop();
        return shown;
    }
    template <typename F>
    static F* child(TfrmMainWindow& w)
    {
        F* found = nullptr;
        for (QMdiSubWindow* s : w.MdiArea()->subWindowList())
            if (auto* f = qobject_cast<F*>(s->widget()))
                found = f;
        return found;
    }
    static void type(TStringExGrid* g, const QString& text) { TypeText(g, text); }
    static void key(TStringExGrid* g, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { PressKey(g, k, m); }
    static void clickCell(TStringExGrid* g, int colId, int row) { ASSERT_TRUE(ClickCell(g, colId, row)) << colId; }
    // A cell typed anew: clicked, then typed over (the editor opens with the old text selected);
    // an empty text erases it with Backspace.
    static void retype(TStringExGrid* g, int colId, int row, const QString& text)
    {
        clickCell(g, colId, row);
        if (text.isEmpty())
            key(g, Qt::Key_Backspace);
        else
            type(g, text);
    }
    static double num(TStringExGrid* g, int colId, int row) { return StrToFloatDef0(g->GetCellByColID(colId, row)); }
    // With MERX_SHOTS set, the main window as it stands is saved there (for a look by eye).
    static void shot(QWidget& w, const char* name)
    {
        const QString dir = qEnvironmentVariable("MERX_SHOTS");
        if (!dir.isEmpty())
            w.grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
    double stock() const
    {
        return server.scalar(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE WareID = ?"), {md.ware}).toDouble();
    }
    QStringList asked()
    {
        QStringList l;
        for (const auto& r : seam::takeAsked())
            l << r.kind + QLatin1Char('|') + r.text;
        return l;
    }
    // The bill of the menu item opened, its store and partner set, and the fixture's ware entered
    // by its code + Enter in row 1.
    TfrmBillSellBuy* openBillWithWare(TfrmMainWindow& w, const QString& menu)
    {
        w.RunItem(menu);
        auto* bill = child<TfrmBillSellBuy>(w);
        if (!bill)
            return nullptr;
        bill->StockID = md.stores.value(0);
        bill->ClientID = md.clients.value(0);
        clickCell(bill->MainGrid, BillColCode, 1);
        type(bill->MainGrid, md.wareCode);
        key(bill->MainGrid, Qt::Key_Return);
        return bill;
    }
    // A purchase bill opened and Text typed into row 1's code + Enter; every picker that opens is
    // handed to OnForm and closed without a choice. The bill (null when none opened), and in
    // Pickers how many pickers opened.
    TfrmBillSellBuy* typeCodeIntoPurchase(TfrmMainWindow& w, const QString& Text, const std::function<void(TfrmSelectBasic*)>& OnForm,
                                          int& Pickers)
    {
        Pickers = 0;
        w.RunItem(QStringLiteral("menu_qn_243"));
        auto* bill = child<TfrmBillSellBuy>(w);
        if (!bill)
            return nullptr;
        seam::onAsk([&](const seam::ModalRequest& r) {
            if (r.kind != QLatin1String("SelectBasic"))
                return;
            ++Pickers;
            if (auto* f = qobject_cast<TfrmSelectBasic*>(r.extra.value(QStringLiteral("form")).value<QObject*>()))
                OnForm(f);
        });
        seam::queueAnswer(false);   // closed without a choice
        clickCell(bill->MainGrid, BillColCode, 1);
        type(bill->MainGrid, Text);
        key(bill->MainGrid, Qt::Key_Return);
        seam::onAsk({});
        return bill;
    }
    // A purchase typed by keyboard: code + Enter, 箱 from the unit list, quantity, Tab, price, Enter.
    TfrmBillSellBuy* typePurchase(TfrmMainWindow& w, double quantity, double price)
    {
        w.RunItem(QStringLiteral("menu_qn_243"));
        auto* bill = child<TfrmBillSellBuy>(w);
        if (!bill)
            return nullptr;
        bill->StockID = md.stores.value(0);
        bill->Stock_Edit->setText(QStringLiteral("仓库"));
        bill->ClientID = md.clients.value(0);
        bill->Client_Edit->setText(QStringLiteral("供应商"));
        TStringExGrid* g = bill->MainGrid;
        clickCell(g, BillColCode, 1);
        type(g, md.wareCode);
        key(g, Qt::Key_Return);
        seam::queueAnswer(QVariantMap{{QStringLiteral("row"), 1}});   // 箱, the second unit
        bill->findChild<QAction*>(QStringLiteral("nSelectWareUnit"))->trigger();
        clickCell(g, BillColQuantity, 1);
        type(g, QString::number(quantity));
        key(g, Qt::Key_Tab);
        type(g, QString::number(price));
        key(g, Qt::Key_Return);
        return bill;
    }

    // A purchase of 2 箱 posted (stock up by 24), then the journal opened on its row (-1: none).
    TfrmQueryFareCourse* postPurchaseAndOpenJournal(TfrmMainWindow& w, int& row)
    {
        const double before = stock();
        TfrmBillSellBuy* bill = typePurchase(w, 2, 96);
        if (!bill)
            return nullptr;
        bill->tbSave->trigger();
        EXPECT_DOUBLE_EQ(stock(), before + 24);
        w.RunItem(QStringLiteral("menu_qn_27"));
        auto* journal = child<TfrmQueryFareCourse>(w);
        for (int r = 1; journal && r < journal->MainGrid->RowCount(); ++r)
            if (journal->RowBillType(r) == 112)
                row = r;
        return journal;
    }

    testkit::TempHome home;
    testkit::TestServer server;
    testkit::MasterDataFixture md;
};

TEST_F(Typing, PurchaseTypedByKeyboardShowsItsAmountAndPostsWithANumber)
{
    TfrmMainWindow_RZ w;
    logIn(w);
    w.RunItem(QStringLiteral("menu_qn_243"));
    auto* bill = child<TfrmBillSellBuy>(w);
    ASSERT_NE(bill, nullptr);
    bill->StockID = md.stores.value(0);
    bill->ClientID = md.clients.value(0);
    TStringExGrid* g = bill->MainGrid;
    // The bill shows its number before it is saved.
    EXPECT_FALSE(bill->edtBillNumber->text().trimmed().isEmpty());

    // Code + Enter fills the row and moves to the quantity.
    clickCell(g, BillColCode, 1);
    type(g, md.wareCode);
    key(g, Qt::Key_Return);
    EXPECT_EQ(bill->Rows[1].WareID, md.ware);
    EXPECT_EQ(g->GetCellByColID(BillColName, 1), md.wareName);
    EXPECT_EQ(g->GetCurColID(), int(BillColQuantity));

    // 箱 from the unit list, then 2 at 96: the amount is there before any save.
    seam::queueAnswer(QVariantMap{{QStringLiteral("row"), 1}});
    bill->findChild<QAction*>(QStringLiteral("nSelectWareUnit"))->trigger();
    EXPECT_EQ(g->GetCellByColID(BillColUnit, 1), QStringLiteral("箱"));
    clickCell(g, BillColQuantity, 1);
    type(g, QStringLiteral("2"));
    key(g, Qt::Key_Tab);
    EXPECT_EQ(g->GetCurColID(), int(BillColPrice)) << "Tab stays in the row";
    EXPECT_TRUE(g->hasFocus() || g->isAncestorOf(QApplication::focusWidget()));
    type(g, QStringLiteral("96"));
    key(g, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(num(g, BillColSumTo, 1), 192);
    EXPECT_NE(g->GetCurColID(), int(BillColPrice)) << "Enter goes on to the next cell";
    shot(w, "purchase_typed");

    // A changed quantity recalculates; the same figure typed again changes nothing.
    retype(g, BillColQuantity, 1, QStringLiteral("3"));
    key(g, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(num(g, BillColSumTo, 1), 288);
    retype(g, BillColSumTo, 1, QStringLiteral("300"));
    key(g, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(num(g, BillColPrice, 1), 100);
    retype(g, BillColQuantity, 1, QStringLiteral("3"));
    key(g, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(num(g, BillColSumTo, 1), 300);
    EXPECT_DOUBLE_EQ(num(g, BillColPrice, 1), 100);

    // The price cell's button (F2 in its editor) offers the preset prices; the row stays as it is.
    clickCell(g, BillColPrice, 1);
    key(g, Qt::Key_F2);
    seam::takeAsked();
    seam::queueAnswer(false);
    key(g, Qt::Key_F2);
    const auto picked = seam::takeAsked();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0].kind, QStringLiteral("SelectPresetPrice"));
    EXPECT_DOUBLE_EQ(num(g, BillColQuantity, 1), 3);
    clickCell(g, BillColQuantity, 1);   // leaves the price cell unchanged
    EXPECT_DOUBLE_EQ(num(g, BillColSumTo, 1), 300);

    // A price typed and the save pressed without leaving the cell: the save calculates it.
    retype(g, BillColPrice, 1, QStringLiteral("96"));
    seam::takeAsked();
    bill->tbSave->trigger();
    const QString where = QStringLiteral(" FROM AAAAABG m JOIN AAAAAAP d ON d.BillID = m.BillID WHERE m.BillType = 112 AND m.Draft = 2");
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*)") + where).toInt(), 1) << asked().join(QLatin1Char('\n')).toStdString();
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT d.SumTo") + where).toDouble(), 288);
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT d.Quantity") + where).toDouble(), 36);   // 3 箱 of 12
    const QString number = server.scalar(QStringLiteral("SELECT m.Number") + where).toString();
    EXPECT_TRUE(number.startsWith(QStringLiteral("JHRKD-"))) << number.toStdString();
}

TEST_F(Typing, JournalReversesWithYesAndTheDraftListPostsTheMarkedDrafts)
{
    TfrmMainWindow_RZ w;
    logIn(w);
    const double before = stock();
    int row = -1;
    TfrmQueryFareCourse* journal = postPurchaseAndOpenJournal(w, row);
    ASSERT_NE(journal, nullptr);
    ASSERT_GT(row, 0);
    TfrmBillSellBuy* bill = nullptr;

    // 红冲 from the journal, answered 是 as the real form answers it.
    // The row reads whole: its date (column 1), its number (3), its maker (11); the type tree is
    // wide enough to read.
    const QFontMetrics fm(journal->MainGrid->font());
    for (int id : {1, 3})
        EXPECT_GE(journal->MainGrid->ColWidths(journal->MainGrid->IndexOfColID(id)),
                  fm.horizontalAdvance(journal->MainGrid->GetCellByColID(id, row)))
            << id;
    EXPECT_FALSE(journal->MainGrid->GetCellByColID(3, row).isEmpty());
    EXPECT_EQ(journal->MainGrid->GetCellByColID(11, row), QStringLiteral("系统管理员"));
    if (journal->TreeView->isVisible()) {
        EXPECT_GE(journal->TreeView->width(), 120);
    }
    QTest::mouseClick(journal->MainGrid->viewport(), Qt::LeftButton, Qt::NoModifier, journal->MainGrid->CellRect(2, row).center());
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));   // 是
    seam::queueAnswer(QStringLiteral("myok"));   // the report
    journal->tbRed->trigger();
    EXPECT_DOUBLE_EQ(stock(), before) << asked().join(QLatin1Char('\n')).toStdString();
    shot(w, "journal_reversed");
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 112 AND Draft = 2")).toInt(), 2);

    // A draft typed, saved as draft, then batch-posted from the draft list.
    bill = typePurchase(w, 1, 50);
    ASSERT_NE(bill, nullptr);
    bill->tbDraft->trigger();
    ASSERT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 112 AND Draft = 1")).toInt(), 1);
    w.RunItem(QStringLiteral("menu_qn_24"));
    auto* drafts = child<TfrmQueryDraftBill>(w);
    ASSERT_NE(drafts, nullptr);
    int draftRow = -1;
    for (int r = 1; r < drafts->MainGrid->RowCount(); ++r)
        if (drafts->RowBillID(r) != 0)
            draftRow = r;
    ASSERT_GT(draftRow, 0);
    QTest::mouseClick(drafts->MainGrid->viewport(), Qt::LeftButton, Qt::NoModifier, drafts->MainGrid->CellRect(2, draftRow).center());
    seam::takeAsked();
    for (int i = 0; i < 6; ++i)
        seam::queueAnswer(QStringLiteral("myok"));
    drafts->tbJob->trigger();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 112 AND Draft = 2")).toInt(), 3)
        << asked().join(QLatin1Char('\n')).toStdString();
    EXPECT_DOUBLE_EQ(stock(), before + 12);
    shot(w, "drafts_posted");
}

// One run without a script: 是 is clicked on the real message form, the report closed with 确定.
TEST_F(Typing, ReversalByClickingYesOnTheRealMessageForm)
{
    TfrmMainWindow_RZ w;
    logIn(w);
    const double before = stock();
    int row = -1;
    TfrmQueryFareCourse* journal = postPurchaseAndOpenJournal(w, row);
    ASSERT_NE(journal, nullptr);
    ASSERT_GT(row, 0);
    journal->MainGrid->SetRow(row);

    seam::scriptModal(false);
    QStringList seen;
    std::function<void()> answer = [&] {
        auto* box = qobject_cast<TfrmMessageForm*>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            seen << box->Label1->text();
            QPushButton* b = box->OkBtn;   // 是 on the question, 确定 on the report
            QTest::mouseClick(b, Qt::LeftButton);
        }
        if (seen.size() < 2)
            QTimer::singleShot(20, answer);
    };
    QTimer::singleShot(0, answer);
    journal->tbRed->trigger();
    seam::scriptModal(true);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_TRUE(seen.first().contains(QStringLiteral("红字反冲")));
    EXPECT_DOUBLE_EQ(stock(), before);
}

// A sale with item 2 takes the ware's sale price (预设售价1 by the default sale price mode) when
// the ware is entered by its code, and a sale at price 0 is refused where zero prices are not
// allowed (item 6 off).
TEST_F(Typing, SaleTakesTheWaresPriceAndZeroPricesFollowItem6)
{
    server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 2"));
    server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 0 WHERE \"Order\" = 6"));
    server.sql(QStringLiteral("UPDATE AAAAAFT SET PriceRetail = 150, PrepPrice1 = 104 WHERE SelfID = '%1'").arg(md.ware));
    TfrmMainWindow_RZ w;
    logIn(w);
    auto* bill = openBillWithWare(w, QStringLiteral("menu_qn_303"));
    ASSERT_NE(bill, nullptr);
    TStringExGrid* g = bill->MainGrid;
    ASSERT_EQ(bill->Rows[1].WareID, md.ware);
    EXPECT_DOUBLE_EQ(num(g, BillColPrice, 1), 104);
    type(g, QStringLiteral("2"));
    key(g, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(num(g, BillColSumTo, 1), 208);

    // The price typed away: the post is refused with the row named, nothing stored.
    retype(g, BillColPrice, 1, QString());
    key(g, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(num(g, BillColSumTo, 1), 0);
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    bill->tbSave->trigger();
    EXPECT_TRUE(asked().join(QLatin1Char('\n')).contains(QStringLiteral("第 1 行单价或金额录入错误!")));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 115")).toInt(), 0);
}

// A typed text that names several wares opens the picker with the text as its filter: only those
// wares are listed, and the row keeps nothing of the text when the picker is closed.
TEST_F(Typing, ATextNamingSeveralWaresOpensThePickerFilteredByIt)
{
    TfrmMainWindow_RZ w;
    logIn(w);
    const QString text = QStringLiteral("W00001");   // W000010 .. W000012
    QStringList listed;
    int pickers = 0;
    TfrmBillSellBuy* bill = typeCodeIntoPurchase(
        w, text,
        [&](TfrmSelectBasic* f) {
            for (int row = 1; row < f->MainGrid->RowCount(); ++row) {
                QStringList cells;
                for (int c = 1; c < f->MainGrid->ColCount(); ++c)
                    cells << f->MainGrid->Cells(c, row);
                if (!cells.join(QString()).trimmed().isEmpty())
                    listed << cells.join(QLatin1Char('|'));
            }
        },
        pickers);
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(listed.size(), 3) << listed.join(QLatin1Char('\n')).toStdString();
    for (const QString& l : listed)
        EXPECT_TRUE(l.contains(text)) << l.toStdString();
    EXPECT_TRUE(bill->Rows[1].WareID.isEmpty());
    EXPECT_TRUE(bill->MainGrid->GetCellByColID(BillColCode, 1).isEmpty());
}

// One way to type a code, in the header as in the grid: a code or a full name that names one
// record fills the edit without a picker; a text several records match opens the picker on
// those alone; a text nothing matches says so and fills nothing.
TEST_F(Typing, AHeaderCodeFillsOnOneMatchListsSeveralAndSaysWhenNone)
{
    TfrmMainWindow_RZ w;
    logIn(w);
    struct Case
    {
        const char* what;
        const char* edit;   // "client" or "store"
        QString text;
        QString id;         // the id the edit takes; empty: none
        int pickers;
        bool notFound;
    } cases[] = {
        {"a client's code", "client", QStringLiteral("KH105"), md.clients.value(4), 0, false},
        {"a client's code in small letters", "client", QStringLiteral("kh203"), md.clients.value(12), 0, false},
        {"a client's full name", "client", QStringLiteral("客户7"), md.clients.value(6), 0, false},
        {"a store's code", "store", QStringLiteral("CK2"), md.stores.value(1), 0, false},
        {"a text of several clients", "client", QStringLiteral("KH10"), QString(), 1, false},
        {"a text of no client", "client", QStringLiteral("ZZZ9"), QString(), 0, true},
        {"a text of no store", "store", QStringLiteral("不存在的仓"), QString(), 0, true},
    };
    for (const Case& c : cases) {
        w.RunItem(QStringLiteral("menu_qn_243"));
        auto* bill = child<TfrmBillSellBuy>(w);
        ASSERT_NE(bill, nullptr);
        const bool client = QLatin1String(c.edit) == QLatin1String("client");
        QLineEdit* e = client ? bill->Client_Edit : bill->Stock_Edit;
        int pickers = 0;
        QStringList listed;
        seam::onAsk([&](const seam::ModalRequest& r) {
            if (r.kind != QLatin1String("SelectBasic"))
                return;
            ++pickers;
            if (auto* f = qobject_cast<TfrmSelectBasic*>(r.extra.value(QStringLiteral("form")).value<QObject*>()))
                for (int row = 1; row < f->MainGrid->RowCount(); ++row)
                    if (!f->MainGrid->Cells(1, row).trimmed().isEmpty())
                        listed << f->MainGrid->Cells(1, row) + QLatin1Char('|') + f->MainGrid->Cells(2, row);
        });
        if (c.pickers)
            seam::queueAnswer(false);   // the picker closed without a choice
        seam::takeAsked();
        e->setFocus();
        e->clear();
        for (const QChar ch : c.text) {   // typed key by key, Chinese as an input method gives it
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(e, &press);
        }
        QTest::keyClick(e, Qt::Key_Return);
        seam::onAsk({});
        const QString id = client ? bill->ClientID : bill->StockID;
        EXPECT_EQ(id, c.id) << c.what;
        EXPECT_EQ(pickers, c.pickers) << c.what;
        const QStringList msgs = asked();
        EXPECT_EQ(msgs.join(QLatin1Char('\n')).contains(QStringLiteral("没有找到")), c.notFound) << c.what << ' ' << msgs.join(QLatin1Char('\n')).toStdString();
        if (c.pickers) {
            // The matches alone (code, name or pinyin holding the text), not every client.
            EXPECT_GT(listed.size(), 1) << c.what;
            EXPECT_LT(listed.size(), md.clients.size()) << c.what;
            EXPECT_TRUE(listed.contains(QStringLiteral("KH101|客户1"))) << c.what;
        }
    }
}

// The first day in the demo shop, as a new user has it: the standard edition's menus, a purchase
// and a sale typed by their codes (往来单位, 仓库, ware) from the keyboard, the sale at the ware's
// price with a discount, both posted, and 商品库存状况 showing what is left.
class FirstDay : public Typing
{
protected:
    void SetUp() override
    {
        PrepareProgramStart(home.path(), server.port());
        shop = testkit::fillDemoShop(server, QStringLiteral("till-pass-1"));
    }
    double stockOf(const QString& ware, const QString& store) const
    {
        return server.scalar(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE WareID = ? AND StockID = ?"), {ware, store})
            .toDouble();
    }
    static void typeInto(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        e->clear();
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(e, &press);
        }
        QTest::keyClick(e, Qt::Key_Return);
    }
    testkit::DemoShopIds shop;
};

TEST_F(FirstDay, BuySellAtTheWaresPriceWithADiscountAndReadTheStock)
{
    TfrmMainWindow_RZ w;
    logIn(w);
    // The standard edition: 商品资料, not the car-parts 配件资料.
    ASSERT_NE(w.ItemAction(QStringLiteral("menu_qn_471")), nullptr);
    EXPECT_EQ(w.ItemAction(QStringLiteral("menu_rz_0100")), nullptr);
    shot(w, "firstday_main");

    // A purchase of two boxes into the back store from GYS1.
    const double backBefore = stockOf(shop.boxed, shop.backStore);
    w.RunItem(QStringLiteral("menu_qn_243"));
    TfrmBillSellBuy* buy = child<TfrmBillSellBuy>(w);
    ASSERT_NE(buy, nullptr);
    typeInto(buy->Client_Edit, shop.supplierCode);
    EXPECT_EQ(buy->ClientID, shop.supplier);
    typeInto(buy->Stock_Edit, QStringLiteral("HC"));
    EXPECT_EQ(buy->StockID, shop.backStore);
    clickCell(buy->MainGrid, BillColCode, 1);
    type(buy->MainGrid, shop.boxedCode);
    key(buy->MainGrid, Qt::Key_Return);
    ASSERT_EQ(buy->Rows[1].WareID, shop.boxed);
    retype(buy->MainGrid, BillColQuantity, 1, QStringLiteral("48"));
    key(buy->MainGrid, Qt::Key_Return);
    retype(buy->MainGrid, BillColPrice, 1, QStringLiteral("1"));
    key(buy->MainGrid, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(num(buy->MainGrid, BillColSumTo, 1), 48);
    shot(w, "firstday_purchase");
    buy->tbSave->trigger();
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(stockOf(shop.boxed, shop.backStore), backBefore + 48);

    // A sale of ten bottles from the shop floor to KH001: the ware's price comes by itself and the
    // discount column is there.
    const double shopBefore = stockOf(shop.boxed, shop.shopStore);
    w.RunItem(QStringLiteral("menu_qn_303"));
    TfrmBillSellBuy* sell = child<TfrmBillSellBuy>(w);
    ASSERT_NE(sell, nullptr);
    ASSERT_NE(sell, buy);
    typeInto(sell->Client_Edit, shop.clientCode);
    EXPECT_EQ(sell->ClientID, shop.client);
    typeInto(sell->Stock_Edit, QStringLiteral("MD"));
    EXPECT_EQ(sell->StockID, shop.shopStore);
    clickCell(sell->MainGrid, BillColCode, 1);
    type(sell->MainGrid, shop.boxedCode);
    key(sell->MainGrid, Qt::Key_Return);
    ASSERT_EQ(sell->Rows[1].WareID, shop.boxed);
    // The ware's name, specification and unit are shown whole in the grid's font.
    for (int col : {BillColName, BillColStandard, BillColUnit}) {
        const int at = sell->MainGrid->IndexOfColID(col);
        if (at < 0 || sell->MainGrid->ColWidths(at) <= 0)
            continue;
        const QString text = sell->MainGrid->GetCellByColID(col, 1);
        EXPECT_GE(sell->MainGrid->ColWidths(at), sell->MainGrid->fontMetrics().horizontalAdvance(text)) << qPrintable(text);
    }
    const double price = num(sell->MainGrid, BillColPrice, 1);
    EXPECT_GT(price, 0) << "the ware's price, with item 2 on";
    const int discountAt = sell->MainGrid->IndexOfColID(BillColDiscount);
    ASSERT_GE(discountAt, 0);
    EXPECT_GT(sell->MainGrid->ColWidths(discountAt), 0) << "the discount column, with item 11 on";
    retype(sell->MainGrid, BillColQuantity, 1, QStringLiteral("10"));
    key(sell->MainGrid, Qt::Key_Return);
    retype(sell->MainGrid, BillColDiscount, 1, QStringLiteral("0.9"));
    key(sell->MainGrid, Qt::Key_Return);
    EXPECT_NEAR(num(sell->MainGrid, BillColDiscountSumTo, 1), 10 * price * 0.9, 0.01);
    shot(w, "firstday_sale");
    sell->tbSave->trigger();
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(stockOf(shop.boxed, shop.shopStore), shopBefore - 10);

    // 商品库存状况 lists what is left of the boxed ware over both stores.
    w.RunItem(QStringLiteral("menu_qn_50"));
    auto* stock = child<TfrmQueryStockWare>(w);
    ASSERT_NE(stock, nullptr);
    const QString left = QString::number(stockOf(shop.boxed, shop.backStore) + stockOf(shop.boxed, shop.shopStore));
    bool shown = false;
    for (int r = 1; r < stock->MainGrid->RowCount() && !shown; ++r)
        for (int c = 0; c < stock->MainGrid->ColCount() && !shown; ++c)
            shown = StrToFloatDef0(stock->MainGrid->Cells(c, r)) == left.toDouble();
    EXPECT_TRUE(shown) << qPrintable(left);
    shot(w, "firstday_stock");
}

// The cashier's first sale at the till: she logs in with the password made for her, opens the
// till, which starts on the shop floor, the walk-in customer and cash, scans a bottle, takes the
// money and keeps the sale (F10); the check-out popup shows what she took.
TEST_F(FirstDay, TheCashierSellsAtTheTillForCash)
{
    TfrmMainWindow_RZ w;
    WriteClientIni(QStringLiteral("RETAIL_CLIENTINFO_ID"), shop.walkIn, QStringLiteral("Retail") + server.accountSet());
    WriteClientIni(QStringLiteral("RETAIL_Stockinfo_ID"), shop.shopStore, QStringLiteral("Retail") + server.accountSet());
    logIn(w, QStringLiteral("王小丽"), QStringLiteral("till-pass-1"));
    ASSERT_EQ(GetOperatorID(), shop.cashier);
    const auto records = [this] { return server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3")).toInt(); };
    const int before = records();
    QStringList popup;
    retail::MoneyBoxShownHook = [&](TfrmBillRetailMoneyBox* b) {
        popup = QStringList{b->lblRealGather->text(), b->lblGather->text(), b->lblChange->text()};
    };
    const bool ran = retailtest::insideTill([&] { w.RunItem(QStringLiteral("menu_qn_299")); }, [&](TfrmBillRetail* f) {
        EXPECT_EQ(f->StockID, shop.shopStore);
        EXPECT_EQ(f->ClientID, shop.walkIn);
        f->EditName->setFocus();
        f->EditName->setText(shop.boxedCode);
        QTest::keyClick(f->EditName, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(f->lblFactSumTo->text().toDouble(), 2.00) << "the bottle's retail price";
        f->money_edit->setFocus();
        f->money_edit->setText(QStringLiteral("5"));
        f->resize(1024, 768);
        shot(*f, "firstday_till");
        QTest::keyClick(f, Qt::Key_F10);
        QCoreApplication::processEvents();
        f->close();
    });
    retail::MoneyBoxShownHook = nullptr;
    ASSERT_TRUE(ran);
    EXPECT_EQ(records(), before + 1) << "the sale kept once";
    ASSERT_EQ(popup.size(), 3);
    EXPECT_DOUBLE_EQ(popup[0].toDouble(), 2.00);
    EXPECT_DOUBLE_EQ(popup[1].toDouble(), 5.00);
}

// The picker's row of buttons keeps its places when a search switches 增加 off for the rest of
// the run: no button moves, 增加 stays where it was, disabled.
TEST_F(Typing, ThePickersButtonsKeepTheirPlacesAfterASearch)
{
    TfrmMainWindow_RZ w;
    logIn(w);
    QMap<QString, QRect> before, after;
    bool addBefore = false, addAfter = true;
    int pickers = 0;
    const auto* bill = typeCodeIntoPurchase(
        w, QStringLiteral("W00001"),
        [&](TfrmSelectBasic* f) {
            f->resize(1000, 600);
            f->show();
            QCoreApplication::processEvents();
            auto buttons = [&] {
                QMap<QString, QRect> m;
                for (TXpBitBtn* b : f->pnlButtomBar->findChildren<TXpBitBtn*>(Qt::FindDirectChildrenOnly))
                    if (!b->isHidden())
                        m[b->objectName()] = b->geometry();
                return m;
            };
            auto* add = f->pnlButtomBar->findChild<TXpBitBtn*>(QStringLiteral("bb_tbAdd"));
            before = buttons();
            addBefore = add && !add->isHidden() && add->isEnabled();
            shot(*f, "picker_before_search");
            f->cbxFiltr->setCurrentIndex(1);
            f->edtFiltrValue->setText(md.wareCode);
            f->edtFiltrValueButtonClick();
            QCoreApplication::processEvents();
            after = buttons();
            addAfter = add && add->isEnabled();
            shot(*f, "picker_after_search");
        },
        pickers);
    ASSERT_NE(bill, nullptr);
    ASSERT_EQ(pickers, 1);
    EXPECT_TRUE(addBefore);
    EXPECT_FALSE(addAfter);
    EXPECT_TRUE(before.contains(QStringLiteral("bb_tbAdd")));
    EXPECT_EQ(after.keys(), before.keys());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
}

// With item 29 the bill shows its unit column, captioned, and no column without a caption.
TEST_F(Typing, UnitColumnWithItem29HasItsCaptionAndNoColumnIsBlank)
{
    server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 29"));
    TfrmMainWindow_RZ w;
    logIn(w);
    w.RunItem(QStringLiteral("menu_qn_243"));
    auto* bill = child<TfrmBillSellBuy>(w);
    ASSERT_NE(bill, nullptr);
    TStringExGrid* g = bill->MainGrid;
    const int unit = g->IndexOfColID(BillColUnit);
    ASSERT_GE(unit, 0);
    EXPECT_GT(g->ColWidths(unit), 0);
    EXPECT_EQ(g->GridCols()->Items(unit)->Caption(), QStringLiteral("单位"));
    QStringList blank;
    for (int c = 1; c < g->ColCount() && c < g->GridCols()->Count(); ++c)
        if (g->ColWidths(c) > 0 && g->GridCols()->Items(c)->Caption().trimmed().isEmpty())
            blank << QString::number(c);
    EXPECT_TRUE(blank.isEmpty()) << blank.join(QLatin1Char(',')).toStdString();
}

TEST_F(Typing, ClosingAnUnsavedBillAsksOnce)
{
    TfrmMainWindow_RZ w;
    logIn(w);
    TfrmBillSellBuy* bill = typePurchase(w, 1, 10);
    ASSERT_NE(bill, nullptr);
    seam::takeAsked();
    seam::queueAnswer(3);   // 放弃退出
    QTest::keyClick(bill, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList questions;
    for (const QString& a : asked())
        if (a.startsWith(QStringLiteral("ShowBillMessageBox")))
            questions << a;
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(child<TfrmBillSellBuy>(w), nullptr);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG")).toInt(), 0);
}


// After 增加 saves a ware from the ware list (clicked on the empty row below the wares), the new
// ware is listed and 修改, 删除 and 分类 are enabled for the current row at once, without
// clicking a row again.
TEST_F(Typing, TheListsCommandsFollowTheWareJustSavedWithoutAClick)
{
    TfrmMainWindow_RZ w;
    logIn(w);
    TfrmBasicInfo* list = ShowBasicInfoList(308, QLatin1Char('P'), QStringLiteral("00000"), 0);
    ASSERT_NE(list, nullptr);
    list->CurrentClassID = md.someClass;
    ASSERT_TRUE(list->Reload());
    int empty = 1;
    while (list->RowFilled(empty))
        ++empty;
    TStringExGrid* g = list->MainGrid;
    g->setFocus();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, g->CellRect(2, empty).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(g->Row(), empty);
    EXPECT_FALSE(list->tbEdit->isEnabled());
    EXPECT_FALSE(list->tbDel->isEnabled());

    seam::takeAsked();
    QStringList refused;
    const int shown = whileModal<TfrmBasicInfoWare>(
        [&](TfrmBasicInfoWare* e, int n) {
            if (n > 0) {   // the next ware: not entered
                QTest::mouseClick(e->Cancel_Button, Qt::LeftButton);
                return;
            }
            QTest::keyClicks(e->CodeNameEdit, QStringLiteral("NEW001"));
            e->LongNameEdit->setFocus();
            e->LongNameEdit->insert(QStringLiteral("新毛巾"));   // as an input method commits it
            QTest::mouseClick(e->Ok_Button, Qt::LeftButton);
            if (e->isVisible()) {   // not saved: what it said, and the editor closed
                for (const auto& r : seam::takeAsked())
                    refused << r.text;
                QTest::mouseClick(e->Cancel_Button, Qt::LeftButton);
            }
        },
        [&] { list->tbAdd->trigger(); });
    EXPECT_TRUE(refused.isEmpty()) << refused.join(QLatin1Char('\n')).toStdString();
    ASSERT_GE(shown, 1);   // the editor opens again for the next ware, and is closed
    QCoreApplication::processEvents();
    const QString id = server.scalar(QStringLiteral("SELECT SelfID FROM AAAAAFT WHERE CodeName = 'NEW001'")).toString();
    ASSERT_FALSE(id.isEmpty()) << asked().join(QLatin1Char('\n')).toStdString();
    bool listed = false;
    for (int r = 1; list->RowFilled(r); ++r)
        listed = listed || list->Link(3, r) == id;
    EXPECT_TRUE(listed);
    EXPECT_TRUE(list->RowFilled(g->Row()));
    EXPECT_TRUE(list->tbEdit->isEnabled());
    EXPECT_TRUE(list->tbDel->isEnabled());
    EXPECT_TRUE(list->tbClass->isEnabled());
}

// 录单日期 takes a date only: letters typed after it are refused as they are typed.
TEST_F(Typing, TheBillDateRefusesWhatIsNoDate)
{
    TfrmMainWindow_RZ w;
    logIn(w);
    w.RunItem(QStringLiteral("menu_qn_243"));
    auto* bill = child<TfrmBillSellBuy>(w);
    ASSERT_NE(bill, nullptr);
    QLineEdit* date = bill->edtBillDate;
    ASSERT_TRUE(date->isVisible());
    date->setFocus();
    date->selectAll();
    QTest::keyClicks(date, QStringLiteral("2026-12-17A001"));
    EXPECT_EQ(date->text(), QStringLiteral("2026-12-17"));
    date->selectAll();
    QTest::keyClicks(date, QStringLiteral("2026-12-170"));
    EXPECT_EQ(date->text(), QStringLiteral("2026-12-17"));
}

// The price a picked ware brings, by the bill's side, the configuration item of that side and the
// user's right to purchase prices (529): a purchase takes the last purchase price under item 1
// for a user with the right, nothing without the item or the right; a sale takes 预设售价1
// under item 2 whatever the user's right to purchase prices.
struct PriceCase
{
    const char* name;
    bool clerk;
    const char* menu;
    int item;
    double price;
};

class TypingPrices : public Typing, public ::testing::WithParamInterface<PriceCase>
{
};

TEST_P(TypingPrices, APickedWareBringsThePriceOfItsSide)
{
    const PriceCase c = GetParam();
    server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 0 WHERE \"Order\" IN (1, 2)"));
    if (c.item)
        server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = %1").arg(c.item));
    server.sql(QStringLiteral("UPDATE AAAAAFT SET PriceRetail = 150, PrepPrice1 = 104, IntoPrice = 80, StandardPrice = 70 "
                              "WHERE SelfID = '%1'").arg(md.ware));
    if (c.clerk)
        makeClerk();
    TfrmMainWindow_RZ w;
    logIn(w, c.clerk ? QStringLiteral("张三") : QStringLiteral("系统管理员"));
    auto* bill = openBillWithWare(w, QString::fromLatin1(c.menu));
    ASSERT_NE(bill, nullptr);
    TStringExGrid* g = bill->MainGrid;
    ASSERT_EQ(bill->Rows[1].WareID, md.ware);
    EXPECT_DOUBLE_EQ(num(g, BillColPrice, 1), c.price);
    type(g, QStringLiteral("2"));
    key(g, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(num(g, BillColSumTo, 1), 2 * c.price);
}

INSTANTIATE_TEST_SUITE_P(
    BySideItemAndRight, TypingPrices,
    ::testing::Values(PriceCase{"PurchaseItem1WithRight529", false, "menu_qn_243", 1, 80},
                      PriceCase{"PurchaseWithoutItem1", false, "menu_qn_243", 0, 0},
                      PriceCase{"PurchaseItem1ClerkWithout529", true, "menu_qn_243", 1, 0},
                      PriceCase{"SaleItem2ClerkWithout529", true, "menu_qn_303", 2, 104}),
    [](const ::testing::TestParamInfo<PriceCase>& i) { return std::string(i.param.name); });

// The ware editor's 库存查询 page, opened from the ware list with 修改, shows the ware's stock
// per store with its value: the total row first, every store after it; a clerk without right
// 529 sees the quantities and "..." for the value.
class TypingStockPage : public Typing, public ::testing::WithParamInterface<bool>
{
};

TEST_P(TypingStockPage, TheWareEditorShowsTheStockAndItsValuePerStore)
{
    const bool clerk = GetParam();
    if (clerk)
        makeClerk();
    const double value = server.scalar(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAEY WHERE WareID = ?"), {md.ware}).toDouble();
    const double quantity = stock();
    ASSERT_GT(value, 0);
    TfrmMainWindow_RZ w;
    logIn(w, clerk ? QStringLiteral("张三") : QStringLiteral("系统管理员"));
    TfrmBasicInfo* list = ShowBasicInfoList(308, QLatin1Char('P'), QStringLiteral("00000"), 0);
    ASSERT_NE(list, nullptr);
    list->CurrentClassID = server.scalar(QStringLiteral("SELECT ParentID FROM AAAAAFT WHERE SelfID = ?"), {md.ware}).toString();
    ASSERT_TRUE(list->Reload());
    int row = 1;
    while (list->RowFilled(row) && list->Link(3, row) != md.ware)
        ++row;
    ASSERT_TRUE(list->RowFilled(row));
    list->MainGrid->SetRow(row);
    QStringList total, first;
    QList<int> widths;
    const int shown = whileModal<TfrmBasicInfoWare>(
        [&](TfrmBasicInfoWare* e, int) {
            e->pgcWareInfo->setCurrentWidget(e->TabSheetStock);
            QCoreApplication::processEvents();
            TStringExGrid* sg = e->StockGrid;
            // By the columns' ids: 1 仓库名称, 2 库存数量, 4 库存金额.
            for (int id : {1, 2, 4}) {
                total << sg->GetCellByColID(id, 1);
                first << sg->GetCellByColID(id, 2);
                widths << sg->ColWidths(sg->IndexOfColID(id));
            }
            shot(*e, clerk ? "ware_stock_clerk" : "ware_stock");
            QTest::mouseClick(e->Cancel_Button, Qt::LeftButton);
        },
        [&] { list->tbEdit->trigger(); });
    ASSERT_EQ(shown, 1);
    ASSERT_EQ(total.size(), 3);
    EXPECT_EQ(total.value(0), QStringLiteral("全部仓库"));
    EXPECT_DOUBLE_EQ(StrToFloatDef0(total.value(1)), quantity);
    EXPECT_FALSE(first.value(0).isEmpty());
    const QString valueText = total.last();
    if (clerk) {
        EXPECT_EQ(valueText, QStringLiteral("...")) << "the clerk read the stock value";
    } else {
        EXPECT_NEAR(StrToFloatDef0(valueText), value, 0.01) << valueText.toStdString();
    }
    // The name and the value are wide enough to be read.
    EXPECT_GT(widths.value(0), 40);
    EXPECT_GT(widths.last(), 40);
}

INSTANTIATE_TEST_SUITE_P(AdministratorAndClerk, TypingStockPage, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return std::string(i.param ? "Clerk" : "Administrator"); });

} // namespace

// After the unit list chosen from the grid's menu, the keys typed next go to the cell it was
// opened from, whatever had the focus while the list was up.
TEST_F(Typing, KeysAfterTheUnitListGoToTheCellThatOpenedIt)
{
    TfrmMainWindow_RZ w;
    logIn(w);
    w.RunItem(QStringLiteral("menu_qn_243"));
    auto* bill = child<TfrmBillSellBuy>(w);
    ASSERT_NE(bill, nullptr);
    bill->StockID = md.stores.value(0);
    bill->ClientID = md.clients.value(0);
    TStringExGrid* g = bill->MainGrid;
    clickCell(g, BillColCode, 1);
    type(g, md.wareCode);
    key(g, Qt::Key_Return);
    ASSERT_EQ(bill->Rows[1].WareID, md.ware);
    clickCell(g, BillColQuantity, 1);
    const QString number = bill->edtBillNumber->text();
    // The list takes the focus while it is up, as a dialog does.
    seam::onAsk([bill](const seam::ModalRequest&) { bill->edtBillNumber->setFocus(); });
    seam::queueAnswer(QVariantMap{{QStringLiteral("row"), 1}});
    bill->findChild<QAction*>(QStringLiteral("nSelectWareUnit"))->trigger();
    seam::onAsk({});
    QApplication::processEvents();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    QTest::keyClicks(focused, QStringLiteral("960"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(bill->edtBillNumber->text(), number);
    EXPECT_EQ(g->GetCellByColID(BillColQuantity, 1), QStringLiteral("960"));
    shot(w, "typing-after-unit-list");
}
