// A store's stock count from the main window's menus against a real TarvoServer, beside an open
// stock-change bill: the terminal's ware file exported, a count file written by hand imported
// into the count sheet (and a refused one storing nothing); the preparation, a count bill, the
// management list generating the loss and overflow drafts, the history list viewing them, a
// re-count and a second generation giving the same drafts, which post in the stock-change form;
// the count summary. Stock of 总仓: W1 25 at 8, W2 10 at 5, W3 (no barcode) 4 at 2.
#include "BillFormContract.h"
#include "ClientLogin.h"
#include "CodePage.h"
#include "Dispatch.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBaseRecord.h"
#include "uBill_OrderForm.h"
#include "uBill_StockChange.h"
#include "uBillGrid.h"
#include "uBillSave.h"
#include "uBillSaveArgs.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uLoginGlobals.h"
#include "uSysConfig.h"
#include "uQueryStockCheckedBill.h"
#include "uSeams.h"
#include "uStockCheckProfitLoss.h"
#include "uStockCheckTerminal.h"
#include "uStockTerminalRules.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

namespace {

// Gives each test its own home, server and signed-in session, with the same store and opening
// stock. Questions and file choices are answered through the seam queue, which has to be filled in
// the order of asking before the step that asks; takeAsked() then hands over what was asked and
// empties the record, so the tests drain it before a step whose messages they check by position.
class StockCountFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_session = std::make_unique<testkit::TContractSession>(server, m_home.path());
        ASSERT_TRUE(m_session->Start());
        // Wares, store and supplier go straight into the tables. W3 has an empty barcode on
        // purpose: the terminal export has to put it in a separate file.
        server.sql(QStringLiteral(
            "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('S1', '00000', '供应商S');"
            "INSERT INTO AAAAAEO (SelfID, ParentID, CodeName, LongName) VALUES ('K1', '00000', 'K1C', '总仓');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode, UnitName0, BarCode, PriceRetail) VALUES "
            "('W1', '00000', 'W1', '盘亏商品', 0, '个', '6901', 12), ('W2', '00000', 'W2', '盘盈商品', 0, '个', '6902', 7), "
            "('W3', '00000', 'W3', '无码商品', 0, '个', '', 3)"));
        // The opening stock comes from a posted purchase, so that quantity and cost arise as in
        // real use: W1 25 x 8 = 200, W2 10 x 5 = 50, W3 4 x 2 = 8.
        purchase(90, {{"W1", 25, 8}, {"W2", 10, 5}, {"W3", 4, 2}});
        // The bill beside is a new one (id 0) that stays unsaved; the second test checks at its
        // end that its BillID is still 0.
        m_other = OpenStockChangeBill(132, 0, QLatin1Char('E'), QLatin1Char('B'), {});
        ASSERT_TRUE(m_other);
        // Drops whatever the setup asked, so that a test's indexes into the messages start at its
        // own first one.
        seam::takeAsked();
    }
    // Forms still open are marked as decided to leave before the session ends, so that closing
    // them does not put a question that no test is there to answer.
    void TearDown() override
    {
        for (QWidget* w : QApplication::allWidgets()) {
            if (auto* f = qobject_cast<TfrmBillStockChange*>(w))
                f->LeaveDecided = true;
            if (auto* f = qobject_cast<TfrmQueryStockCheckedBill*>(w))
                f->LeaveDecided = true;
        }
        // The cache is global to the process and the last test switches item 43 on; without this
        // the next test would start with it.
        SysConfigCache[43] = false;
        // The session goes first, while the server and the home directory it was built on still
        // exist.
        m_session.reset();
    }
    // Writes a purchase bill as a stored draft by SQL, then has the server post it. The bill must
    // be stored with its rows before the posting call, which is given just its id and type.
    void purchase(int id, const QList<std::tuple<const char*, double, double>>& rows)
    {
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, AuditingMan, "
                                  "OldAbolish, Abolish) VALUES (%1, 112, 1, '2024-03-01', 'P%1', 'S1', 'K1', '%2', '00000', 'F', 'F')")
                       .arg(id)
                       .arg(GetCompanyID()));
        // Row ids are derived from the bill id: bill 90 gets 901, 902, 903. Ten rows fit before
        // the numbers run into those of bill 91.
        int n = 0;
        for (const auto& [w, q, p] : rows)
            server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, Price, DiscountPrice, TaxPrice, SumTo, "
                                      "DiscountSumTo, TaxSumTo, Discount, Orientation, StockID, UnitRate) VALUES (%1, %2, '%3', %4, %5, %5, %5, "
                                      "%6, %6, %6, 1, 1001, 'K1', 1)")
                           .arg(id * 10 + ++n)
                           .arg(id)
                           .arg(QLatin1String(w))
                           .arg(q)
                           .arg(p)
                           .arg(q * p));
        // The result starts at -9, so a call that leaves it untouched cannot pass for the 0 of a
        // successful posting. The first output text is shown if it fails.
        QVariant result = -9, o1, o2, o3, o4;
        ASSERT_TRUE(DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), GetCompanyID(), EditionCode, id, 112, 0, 0, Var(result),
                                         Var(o1), Var(o2), Var(o3), Var(o4)));
        ASSERT_EQ(result.toInt(), 0) << o1.toString().toStdString();
    }
    // A count bill of 总仓 as the order form stores one.
    qint64 countBill(const QList<std::pair<const char*, double>>& lines)
    {
        // BillMasterArgs() supplies the full argument list and only the positions needed here are
        // overwritten.
        QVariantList m = BillMasterArgs();
        // Positions count from 1 as in the server method's parameters, the list from 0, hence pos
        // - 1.
        auto set = [&m](int pos, const QVariant& v) { m[pos - 1] = v; };
        set(1, GetOperatorID());
        set(2, GetCompanyID());
        set(4, QStringLiteral("2024-04-01"));
        set(7, 300);
        set(12, QStringLiteral("K1"));
        set(18, GetOperatorID());
        set(19, 0);
        set(20, QStringLiteral("F"));
        // The head is saved first because its returned id ties the rows to the bill (position 3 of
        // a row). The date 2024-04-01 has to lie inside the range the lists are later asked for.
        const int id = CallBillSaveMethod(disp::SaveBillMaster, m);
        EXPECT_GT(id, 0);
        for (const auto& [w, q] : lines) {
            QVariantList d = BillRowArgs();
            auto put = [&d](int pos, const QVariant& v) { d[pos - 1] = v; };
            put(1, GetOperatorID());
            put(2, GetCompanyID());
            put(3, id);
            put(7, QStringLiteral("K1"));
            put(9, QLatin1String(w));
            put(12, q);
            put(15, 1.0);
            put(31, 1001);
            put(38, 300);
            put(42, 1.0);
            EXPECT_GE(CallBillSaveMethod(disp::SaveBillDetail, d), 0);
        }
        return id;
    }
    // A count bill of 总仓 entered in the order bill form (type 300) as a user does: store, wares,
    // counted quantities, saved; the form closed again.
    qint64 enterCountBill(const QList<std::pair<const char*, double>>& lines)
    {
        // Held by QPointer because closing may delete the form; the check at the end then sees
        // null instead of a dangling pointer.
        QPointer<TfrmBillOrderForm> f = OpenOrderBill(300, 0, QLatin1Char('E'), QLatin1Char('B'), {});
        EXPECT_TRUE(f);
        if (!f)
            return 0;
        EXPECT_TRUE(f->IsMdiChild());
        // The store id and the text shown are set together, in place of the store picker.
        f->StockID = QStringLiteral("K1");
        f->stock_edit->setText(QStringLiteral("总仓"));
        int row = 0;
        for (const auto& [w, q] : lines) {
            TBaseRecord ware;
            ware.SelfID = QLatin1String(w);
            ware.CodeName = QLatin1String(w);
            ware.LongName = server.scalar(QStringLiteral("SELECT LongName FROM AAAAAFT WHERE SelfID = ?"), {QLatin1String(w)}).toString();
            // The row is raised before use, so the first ware goes to grid row 1; row 0 is the
            // heading.
            f->SetRowWare(ware, ++row);
            // Imitates typing into the quantity cell. The current cell is set and its old text
            // remembered before the new value goes in, since after that the old text is gone;
            // CalcRow then works out the rest of the row from the quantity column.
            f->CurRow = row;
            f->CurCol = BillColQuantity;
            f->OldCellText = f->MainGrid->GetCellByColID(BillColQuantity, row);
            f->MainGrid->SetCellByColID(BillColQuantity, row, QString::number(q));
            f->CalcRow(f->MainGrid, f->Rows, BillColQuantity);
            // Takes the form out of the quantity column again before the next ware or the save.
            f->CurCol = -1;
        }
        QApplication::processEvents();
        shot(m_session->Main(), "countbill-orderform.png");
        // Drained here so that a failed save prints its own messages and not those of the entry.
        seam::takeAsked();
        EXPECT_EQ(f->SaveBill(0), 1) << texts(seam::takeAsked()).join(u'|').toStdString();
        // The form's save reports success as 1 and not the bill's id, so the id is read back as
        // the highest one of type 300. That holds as long as the bill just saved is the newest.
        const qint64 id = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABJ WHERE BillType = 300")).toLongLong();
        f->close();
        QApplication::processEvents();
        EXPECT_TRUE(!f || !f->isVisible()) << "a saved count bill closes without asking";
        return id;
    }
    // "处理盘点单" on the management list as it stands now, as a partial count: what it said.
    static QString generate(TfrmAutoCheckProfitLoss* list)
    {
        // A bill stored since the list was filled shows up only after the refresh has run through
        // the event loop, so this comes before the click.
        list->PostRefresh();
        QApplication::processEvents();
        seam::takeAsked();
        seam::queueAnswer(0);
        list->DraftClick();
        // Text 0 is the question about a partial or full count, answered with 0 above; text 1 is
        // the outcome. value() gives an empty string if nothing more was said, so the caller's
        // comparison fails instead of the index.
        return texts(seam::takeAsked()).value(1);
    }
    // Finds a menu action by its caption without the & of the shortcut key and triggers it. For an
    // action that opens a modal dialog, trigger() returns only when the dialog is closed, so
    // answers and onDialog() have to be set up before this call.
    void menu(const QString& caption)
    {
        QAction* item = nullptr;
        for (QAction* a : m_session->Main()->findChildren<QAction*>())
            if (a->text().remove(u'&') == caption)
                item = a;
        ASSERT_TRUE(item) << caption.toStdString();
        item->trigger();
        QApplication::processEvents();
    }
    // Runs `work` on the modal dialog of type T once it is up.
    template <class T>
    void onDialog(const std::function<void(T*)>& work)
    {
        // The timer fires in the event loop that the modal dialog itself runs, which is why it is
        // started before the menu item. The work is captured by value because it runs after
        // onDialog() has returned, and it has to end with the dialog closed, or the menu call
        // would not come back.
        QTimer::singleShot(0, [work] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) {
                    work(d);
                    return;
                }
            ADD_FAILURE() << "the dialog did not open";
        });
    }
    // Returns a visible form of type T that no earlier call returned, and marks it with the
    // property "seen". This tells the management list from the history list, which are the same
    // class: the second call passes over the first form. Null if nothing new opened.
    template <class T>
    static T* newest()
    {
        T* found = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<T*>(w); f && f->isVisible() && !f->property("seen").toBool())
                found = f;
        if (found)
            found->setProperty("seen", true);
        return found;
    }
    static QStringList texts(const QList<seam::ModalRequest>& asked)
    {
        QStringList t;
        for (const auto& r : asked)
            t << r.text;
        return t;
    }
    // Saves a picture only if MERX_SHOTS names a directory; otherwise it does nothing, and no test
    // depends on it.
    void shot(QWidget* w, const char* name)
    {
        if (const char* dir = std::getenv("MERX_SHOTS"))
            w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
    }
    // A short fingerprint of a count table, taken before and after a refused import: the number of
    // rows and a sum over ware ids and counts. With W1 at 17 and W2 at 9 the quoted ids are 4 long
    // each, so it reads 2 rows and 4 + 17 + 4 + 9 = 34. An empty table gives 0:0.
    QString hashOf(const char* table)
    {
        return server.scalar(QStringLiteral("SELECT COUNT(*) || ':' || COALESCE(SUM(length(quote(WareID)) + CheckedNumber), 0) FROM %1").arg(QLatin1String(table)))
            .toString();
    }
    // Adds up the ware's stock rows in the store, since there may be several; no row counts as 0.
    double stock(const char* w)
    {
        return server.scalar(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE WareID = '%1' AND StockID = 'K1'").arg(QLatin1String(w)))
            .toDouble();
    }
    // Lists the lines of the unposted bills (Draft = 1) of a type as ware:quantity:amount. Without
    // such a bill GROUP_CONCAT gives NULL, which arrives as an empty string. Posted bills no
    // longer appear here.
    QString draft(int type)
    {
        return server
            .scalar(QStringLiteral("SELECT GROUP_CONCAT(D.WareID || ':' || D.Quantity || ':' || D.SumTo, ' ') FROM AAAAAAR D JOIN AAAAABG M "
                                   "ON M.BillID = D.BillID WHERE M.BillType = ? AND M.Draft = 1"),
                    {type})
            .toString();
    }

    // Declared in the order of need: the session takes the server and the home path, and members
    // are destroyed in reverse.
    testkit::TempHome m_home;
    testkit::TestServer server;
    std::unique_ptr<testkit::TContractSession> m_session;
    QPointer<TfrmBillStockChange> m_other;
};

} // namespace

TEST_F(StockCountFlow, TerminalFileExportedThenTheCountImportedIntoTheSheet)
{
    // Export with the full name ticked, from the menu.
    onDialog<TfrmExportWareToCheck>([this](TfrmExportWareToCheck* d) {
        // StoreIDs runs parallel to the entries of the combo box, so the index of the id selects
        // the store.
        d->cbxStock->setCurrentIndex(d->StoreIDs.indexOf(QStringLiteral("K1")));
        d->Optional[0]->setChecked(true);
        shot(d, "terminal-export.png");
        d->bbYes->click();
        // Closes the dialog so that menu() can return.
        d->reject();
    });
    menu(QStringLiteral("导出商品信息到盘点机"));
    const QStringList told = texts(seam::takeAsked());
    ASSERT_EQ(told.size(), 2) << told.join(u'|').toStdString();
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("盘点机用库存商品信息文件位置:\r\n")));
    QFile wares(GetExeDir() + QString::fromUtf8(terminal::kWareFileName));
    ASSERT_TRUE(wares.open(QIODevice::ReadOnly));
    // The file is compared byte by byte in GBK. Below the CHECK mark and the store line, a ware
    // has its barcode, the ticked full name and an empty last field left for the count. W3 is
    // absent here and stands in the second file instead.
    EXPECT_EQ(wares.readAll(), EncodeGbk(QStringLiteral("CHECK\r\n总仓~K1C\r\n6901~盘亏商品~\r\n6902~盘盈商品~\r\n")));
    QFile noCode(GetExeDir() + QString::fromUtf8(terminal::kNoBarcodeFileName));
    ASSERT_TRUE(noCode.open(QIODevice::ReadOnly));
    EXPECT_EQ(noCode.readAll(), EncodeGbk(QStringLiteral("无码商品,W3\r\n")));

    // A count file whose third line the server refuses: nothing stored, the line named.
    const QString bad = m_home.write(QStringLiteral("bad.txt"), EncodeGbk(QStringLiteral("CHECK\r\n总仓~K1C\r\n6901~~18\r\n9999~~3\r\n")));
    const QString before = hashOf("AAAAAEH");
    {
        TfrmImportCheckToWare d;
        EXPECT_FALSE(d.ImportFile(bad));
    }
    const QStringList refused = texts(seam::takeAsked());
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused[0], QStringLiteral("\"9999\"的条码，未在商品资料中查询到，\r请检查该条码是否存在再导入数据\r（第4行）"));
    EXPECT_EQ(hashOf("AAAAAEH"), before);

    // The terminal's count, edited by hand, imported from the menu: the sheet opens on it.
    const QString good = m_home.write(QStringLiteral("count.txt"), EncodeGbk(QStringLiteral("CHECK\r\n总仓~K1C\r\n6901~~18\r\n6902~x~12\r\n6903~\r\n")));
    // Three answers in the order of asking: the file, the closing of the success message, and the
    // store, person and date for the sheet that opens afterwards.
    seam::queueAnswer(good);
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QVariantMap{{QStringLiteral("StockID"), QStringLiteral("K1")}, {QStringLiteral("StockName"), QStringLiteral("总仓")},
                                  {QStringLiteral("PersonID"), GetOperatorID()}, {QStringLiteral("Date"), QStringLiteral("2024-04-01")}});
    onDialog<TfrmImportCheckToWare>([](TfrmImportCheckToWare* d) { d->bbYes->click(); });
    menu(QStringLiteral("导入盘点机的盘点数据"));
    // Text 0 belongs to the choice of the file, so the success message is text 1.
    EXPECT_EQ(texts(seam::takeAsked()).value(1), QStringLiteral("导入盘点机数据成功！"));
    // Per ware the counted number, the book quantity and UpdateTag: W1 was counted at 18 against a
    // book of 25.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT GROUP_CONCAT(WareID || ':' || CheckedNumber || ':' || Quantity || ':' || UpdateTag) FROM AAAAAEH")).toString(),
              QStringLiteral("W1:18.0:25.0:0,W2:12.0:10.0:0"));
    QPointer<TfrmQueryStockCheckedBill> sheet = newest<TfrmQueryStockCheckedBill>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->IsMdiChild());
    QStringList shown;
    // Row 0 is the heading, and rows without a code are empty filler, so neither is collected.
    for (int r = 1; r < sheet->MainGrid->RowCount(); ++r)
        if (!sheet->MainGrid->GetCellByColID(vcCode, r).isEmpty())
            shown << sheet->MainGrid->GetCellByColID(vcCode, r) + QLatin1Char(':') + sheet->MainGrid->GetCellByColID(vcCounted, r);
    EXPECT_EQ(shown, QStringList({QStringLiteral("W1:18"), QStringLiteral("W2:12")}));
    shot(m_session->Main(), "terminal-imported-sheet.png");
}

TEST_F(StockCountFlow, PreparedCountBookedReviewedRecountedAndPosted)
{
    // Preparation from the menu.
    seam::queueAnswer(QVariantMap{{QStringLiteral("StockID"), QStringLiteral("K1")}, {QStringLiteral("StockName"), QStringLiteral("总仓")},
                                  {QStringLiteral("Mode"), QStringLiteral("A")}});
    seam::queueAnswer(QStringLiteral("myok"));
    menu(QStringLiteral("开始盘点准备"));
    // The choice of store and the confirmation come first as texts 0 and 1, the outcome is text 2.
    EXPECT_EQ(texts(seam::takeAsked()).value(2), QStringLiteral("盘点数据备份成功，可以开始录入盘点单据了！"));
    // Chosen to give one draft of each kind: W1 is 2 short of 25, worth 2 x 8 = 16, and W2 is 2
    // over 10, worth 2 x 5 = 10. W3 is left out, and as a partial count it makes no line.
    countBill({{"W1", 23}, {"W2", 12}});

    // The management list: the open count bill, then its drafts generated (a partial count).
    const QVariantMap range{{QStringLiteral("StockID"), QStringLiteral("K1")}, {QStringLiteral("StartDate"), QStringLiteral("2024-01-01")},
                            {QStringLiteral("EndDate"), QStringLiteral("2024-04-30")}};
    seam::queueAnswer(range);
    menu(QStringLiteral("自动盘盈盘亏"));
    QPointer<TfrmAutoCheckProfitLoss> list = newest<TfrmAutoCheckProfitLoss>();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->IsMdiChild());
    EXPECT_EQ(list->StartDate, QStringLiteral("1899-12-30")) << "management mode has no lower bound";
    EXPECT_EQ(list->MainGrid->GetCellByColID(2, 1), QStringLiteral("总仓"));
    shot(m_session->Main(), "autocheck-list.png");
    seam::takeAsked();
    // Answer 0 picks the partial count; the second answer closes the message about the outcome.
    seam::queueAnswer(0);
    seam::queueAnswer(QStringLiteral("myok"));
    list->DraftClick();
    QApplication::processEvents();
    EXPECT_EQ(texts(seam::takeAsked()).value(1), QStringLiteral("恭喜，盘点单生成报损报溢单成功，并清空了旧的盘点准备库存！"));
    EXPECT_EQ(draft(133), QStringLiteral("W1:2.0:16.0"));
    EXPECT_EQ(draft(134), QStringLiteral("W2:2.0:10.0"));
    EXPECT_TRUE(list->MainGrid->GetCellByColID(2, 1).isEmpty()) << "the processed bill left the management list";

    // A second generation on the same preparation is refused.
    seam::queueAnswer(0);
    seam::queueAnswer(QStringLiteral("myok"));
    list->DraftClick();
    EXPECT_TRUE(texts(seam::takeAsked()).value(1).contains(QStringLiteral("没有做盘点准备")));

    // The history list: the drafts viewed, the count re-counted, generated again alike.
    seam::queueAnswer(range);
    menu(QStringLiteral("历史盘点查询"));
    QPointer<TfrmAutoCheckProfitLoss> history = newest<TfrmAutoCheckProfitLoss>();
    ASSERT_TRUE(history);
    // The row has to be chosen before LinkValue() and ViewDraft(), which work on the current row.
    // Link 21 holds the id of the loss draft, 22 that of the overflow draft, 19 that of the count
    // bill.
    history->MainGrid->SetRow(1);
    const qint64 loss = history->LinkValue(21).toLongLong();
    ASSERT_GT(loss, 0);
    history->ViewDraft(133);
    QApplication::processEvents();
    EXPECT_TRUE(testkit::VisibleBillForm(loss)) << "the loss draft opens";
    shot(m_session->Main(), "autocheck-history.png");
    seam::takeAsked();
    // The re-count deletes both drafts and opens the count bill for processing again. The
    // generation further down succeeds without a new preparation, so the book quantities are
    // available again too.
    seam::queueAnswer(QStringLiteral("myok"));
    history->RecountClick();
    QApplication::processEvents();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType IN (133, 134)")).toInt(), 0);
    // The view above left a form open on the loss draft, which has now been deleted. It is closed
    // without a question, while the bill beside is spared because the end of the test checks it.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TfrmBillStockChange*>(w); f && f != m_other) {
            f->LeaveDecided = true;
            f->close();
        }
    seam::queueAnswer(0);
    seam::queueAnswer(QStringLiteral("myok"));
    list->DraftClick();
    // The same figures as the first time: the counts were not doubled and the book is still the
    // prepared one.
    EXPECT_EQ(draft(133), QStringLiteral("W1:2.0:16.0"));
    EXPECT_EQ(draft(134), QStringLiteral("W2:2.0:10.0"));

    // The drafts open in the stock-change form and post: the stock moves once.
    for (int type : {133, 134}) {
        const qint64 id = server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE BillType = ? AND Draft = 1"), {type}).toLongLong();
        // Opened by its id in the form for ordinary stock-change bills and saved from there.
        // SaveBill(0) returns 1 when it went through, and from then on the stock itself has
        // changed: 25 - 2 = 23 and 10 + 2 = 12.
        TfrmBillStockChange* b = OpenStockChangeBill(type, int(id), QLatin1Char('E'), QLatin1Char('B'), {});
        ASSERT_TRUE(b);
        seam::takeAsked();
        ASSERT_EQ(b->SaveBill(0), 1) << texts(seam::takeAsked()).join(u'|').toStdString();
    }
    EXPECT_DOUBLE_EQ(stock("W1"), 23);
    EXPECT_DOUBLE_EQ(stock("W2"), 12);
    // Posted drafts keep their count: a re-count is refused and changes nothing.
    history->PostRefresh();
    QApplication::processEvents();
    history->MainGrid->SetRow(1);
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    history->RecountClick();
    EXPECT_EQ(texts(seam::takeAsked()).value(1), QStringLiteral("此盘点单生成的报损报溢单已过账，不能重盘！"));
    // Both bills are still there and both are posted: a posted bill has Draft 2, so two of them
    // add up to 4. The count bill keeps CheckState 1, that is, processed.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) || '/' || SUM(Draft) FROM AAAAABG WHERE BillType IN (133, 134)")).toString(),
              QStringLiteral("2/4"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT CheckState FROM AAAAABJ WHERE BillType = 300")).toInt(), 1);

    // The summary per ware.
    seam::queueAnswer(range);
    menu(QStringLiteral("盘点汇总统计"));
    QPointer<TfrmCheckProfitLossStat> stat = newest<TfrmCheckProfitLossStat>();
    ASSERT_TRUE(stat);
    QStringList rows;
    for (int r = 1; r < stat->MainGrid->RowCount(); ++r)
        if (!stat->MainGrid->GetCellByColID(1, r).isEmpty())
            rows << QStringList{stat->MainGrid->GetCellByColID(1, r), stat->MainGrid->GetCellByColID(5, r), stat->MainGrid->GetCellByColID(6, r),
                                stat->MainGrid->GetCellByColID(8, r), stat->MainGrid->GetCellByColID(11, r)}
                        .join(u'/');
    // Code / cost price / book / counted / difference's amount, by hand: W3 was not counted.
    EXPECT_EQ(rows.join(u'|'), QStringLiteral("W1/8/25/23/-16|W2/5/10/12/10|W3/2/4/0/-8"));
    shot(m_session->Main(), "autocheck-summary.png");
    EXPECT_EQ(m_other->BillID, 0) << "the bill beside was left alone";

    // Without the right to see costs: "..." in 成本单价 and 成本金额; 实盘金额, worked from the cost
    // price, does not reach him either (the server masks it).
    QList<std::pair<int, int>> held;
    // Grants operations 1 to 7 on modules 1 to 599 except 529, the one that shows costs. Holding
    // everything else makes sure that the dots come from this one right.
    for (int m = 1; m < 600; ++m)
        for (int op = 1; op <= 7; ++op)
            if (m != 529)
                held.append({m, op});
    testkit::OperatorRights noCost(held);
    seam::queueAnswer(range);
    menu(QStringLiteral("盘点汇总统计"));
    QPointer<TfrmCheckProfitLossStat> masked = newest<TfrmCheckProfitLossStat>();
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->MainGrid->GetCellByColID(5, 1), QStringLiteral("..."));
    EXPECT_EQ(masked->MainGrid->GetCellByColID(7, 1), QStringLiteral("..."));
    // The first summary was filled with full rights and stays open, so its cell serves for
    // comparison. The next check makes sure that this cell has a value, since otherwise differing
    // from it would prove little.
    EXPECT_NE(masked->MainGrid->GetCellByColID(9, 1), stat->MainGrid->GetCellByColID(9, 1));
    EXPECT_FALSE(stat->MainGrid->GetCellByColID(9, 1).isEmpty());
    shot(m_session->Main(), "autocheck-summary-nocost.png");
}

TEST_F(StockCountFlow, TheFixedWidthLayoutEndToEndAndEveryRefusalStoresNothing)
{
    // Export in the fixed-width layout: the barcode 6 bytes, the full name 6 (three characters
    // of four), the other fields left out. Every ware has a barcode now: the no-barcode file of
    // an earlier export does not remain.
    server.sql(QStringLiteral("UPDATE AAAAAFT SET BarCode = '6903' WHERE SelfID = 'W3'"));
    {
        // Puts a leftover file in place, so that its absence after the export shows that the
        // export removed it and not merely that it wrote none.
        QFile stale(GetExeDir() + QString::fromUtf8(terminal::kNoBarcodeFileName));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("x,y\r\n");
    }
    onDialog<TfrmExportWareToCheck>([this](TfrmExportWareToCheck* d) {
        d->cbxStock->setCurrentIndex(d->StoreIDs.indexOf(QStringLiteral("K1")));
        d->rbFixed->click();
        EXPECT_TRUE(d->Optional[7]->isChecked()) << "the fixed-width layout ticks every field";
        // The order matters: choosing the fixed layout ticks every field, so the ticks are cleared
        // after it and the full name set again. The widths are then loaded for that choice, edited
        // and saved before the export is started.
        d->SetAllOptional(false);
        d->Optional[0]->setChecked(true);
        d->LoadFieldWidths();
        d->OptionGrid->item(0, 0)->setText(QStringLiteral("6"));
        d->OptionGrid->item(0, 2)->setText(QStringLiteral("6"));
        d->SaveFieldWidths();
        shot(d, "terminal-export-fixed.png");
        d->bbYes->click();
        d->reject();
    });
    menu(QStringLiteral("导出商品信息到盘点机"));
    seam::takeAsked();
    QFile wares(GetExeDir() + QString::fromUtf8(terminal::kWareFileName));
    ASSERT_TRUE(wares.open(QIODevice::ReadOnly));
    // Widths count GBK bytes: 6901 is filled with two blanks to 6, and the name of four
    // characters, 8 bytes, is cut to three. The mark in the first line is CHECK_EMPTY here, where
    // the layout with separators has CHECK.
    EXPECT_EQ(wares.readAll(), EncodeGbk(QStringLiteral("CHECK_EMPTY\r\n总仓~K1C\r\n6901  盘亏商\r\n6902  盘盈商\r\n6903  无码商\r\n")));
    EXPECT_FALSE(QFile::exists(GetExeDir() + QString::fromUtf8(terminal::kNoBarcodeFileName)));

    // The terminal's count in the same layout, imported: counted on the business date.
    LoginDateText = QStringLiteral("2024-04-03");
    UseServerDate = false;
    // The count follows the 6 bytes of the barcode, and blanks around it are ignored: the second
    // line gives 9.
    const QString fixed = m_home.write(QStringLiteral("fixed.txt"), EncodeGbk(QStringLiteral("CHECK_EMPTY\r\n总仓~K1C\r\n6901  17\r\n6902    9 \r\n")));
    {
        TfrmImportCheckToWare d;
        EXPECT_TRUE(d.ImportFile(fixed));
    }
    EXPECT_EQ(texts(seam::takeAsked()), QStringList({QStringLiteral("导入盘点机数据成功！")}));
    // The inner query sorts by ware, so that the joined text has a fixed order.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT GROUP_CONCAT(WareID || ':' || CheckedNumber || ':' || [Date] || ':' || UpdateTag) FROM "
                                           "(SELECT * FROM AAAAAEH ORDER BY WareID)"))
                  .toString(),
              QStringLiteral("W1:17.0:2024-04-03:0,W2:9.0:2024-04-03:0"));

    // Each refusal: its message, naming the line, and nothing stored (the lines before it neither).
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode, UnitName0, BarCode) VALUES "
                              "('W4', '00000', 'W4', '新商品', 0, '个', '6904')"));
    struct Case
    {
        const char* what;
        const char* file;
        QString message;
    } cases[] = {
        {"no such store", "CHECK\r\n别仓~KX\r\n6904~~3\r\n",
         QStringLiteral("仓库全名是：\"别仓\"仓库编码是\"KX\"的仓库不存在。\r（第3行）")},
        {"already counted", "CHECK\r\n总仓~K1C\r\n6904~~3\r\n6901~~2\r\n",
         QStringLiteral("条码是：\"6901\"的商品已有盘点数据，\r请删除该商品的盘点数据后再导入数据\r（第4行）")},
        {"no such barcode", "CHECK\r\n总仓~K1C\r\n6904~~3\r\n7777~~1\r\n",
         QStringLiteral("\"7777\"的条码，未在商品资料中查询到，\r请检查该条码是否存在再导入数据\r（第4行）")},
        {"a line without the separator", "CHECK\r\n总仓~K1C\r\n6904~~3\r\n6905 4\r\n",
         QStringLiteral("对不起，盘点机导出数据格式不对，不能导入。\r第4行：6905 4")},
        {"a store line without the separator", "CHECK\r\n总仓 K1C\r\n6904~~3\r\n", QStringLiteral("对不起，不是盘点机导出数据，不能导入。")},
        {"an empty file", "", QStringLiteral("对不起，不是盘点机导出数据，不能导入。")},
    };
    // The fingerprint is taken anew for each case, and the dialog is gone before the messages are
    // read. Comparing the whole list also shows that a refusal speaks once.
    for (const Case& k : cases) {
        const QString path = m_home.write(QStringLiteral("refused.txt"), EncodeGbk(QString::fromUtf8(k.file)));
        const QString before = hashOf("AAAAAEH");
        {
            TfrmImportCheckToWare d;
            EXPECT_FALSE(d.ImportFile(path)) << k.what;
        }
        EXPECT_EQ(texts(seam::takeAsked()), QStringList({k.message})) << k.what;
        EXPECT_EQ(hashOf("AAAAAEH"), before) << k.what;
    }
}

TEST_F(StockCountFlow, CountBillsFromTheOrderFormAgreeingThenOverThenAgainstTheCurrentStock)
{
    seam::queueAnswer(QVariantMap{{QStringLiteral("StockID"), QStringLiteral("K1")}, {QStringLiteral("StockName"), QStringLiteral("总仓")},
                                  {QStringLiteral("Mode"), QStringLiteral("A")}});
    seam::queueAnswer(QStringLiteral("myok"));
    menu(QStringLiteral("开始盘点准备"));
    seam::takeAsked();

    // A count bill entered in its form, agreeing with the books: a partial count makes nothing.
    const qint64 first = enterCountBill({{"W1", 25}, {"W2", 10}});
    ASSERT_GT(first, 0);
    // The form stored what the direct save stores: type 300, CheckState 0 for not yet processed,
    // the store and one row per ware.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT BillType || '/' || CheckState || '/' || StockID || '/' || "
                                           "(SELECT GROUP_CONCAT(WareID || '=' || Quantity) FROM AAAAAAX WHERE BillID = ?1) FROM AAAAABJ WHERE BillID = ?1"),
                            {first})
                  .toString(),
              QStringLiteral("300/0/K1/W1=25.0,W2=10.0"));
    const QVariantMap range{{QStringLiteral("StockID"), QStringLiteral("K1")}, {QStringLiteral("StartDate"), QStringLiteral("2024-01-01")},
                            {QStringLiteral("EndDate"), QString(QDate::currentDate().toString(Qt::ISODate))}};
    seam::queueAnswer(range);
    menu(QStringLiteral("自动盘盈盘亏"));
    QPointer<TfrmAutoCheckProfitLoss> list = newest<TfrmAutoCheckProfitLoss>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->LinkValue(19).toLongLong(), first) << "the list shows the bill entered in the form";
    // The number of stock-change bills and the state of the count bills, before and after: a
    // generation without differences makes no draft and leaves the bill open. The preparation
    // survives too, since the next generation uses it.
    const QString agreed = server.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM AAAAABG) || '/' || (SELECT GROUP_CONCAT(CheckState) FROM AAAAABJ)")).toString();
    EXPECT_EQ(generate(list), QStringLiteral("盘点数和库存数相同，没有生成报损报溢单，可选择全部盘点重新生成！"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM AAAAABG) || '/' || (SELECT GROUP_CONCAT(CheckState) FROM AAAAABJ)")).toString(),
              agreed);

    // A second bill counts one more W1: the two bills of one ware add up, only an overflow is made.
    ASSERT_GT(enterCountBill({{"W1", 1}}), 0);
    EXPECT_EQ(generate(list), QStringLiteral("恭喜，盘点单生成报损报溢单成功，并清空了旧的盘点准备库存！"));
    EXPECT_EQ(draft(133), QString());
    EXPECT_EQ(draft(134), QStringLiteral("W1:1.0:8.0"));

    // The history: no loss bill for this count says so and opens nothing; the overflow opens.
    seam::queueAnswer(range);
    menu(QStringLiteral("历史盘点查询"));
    QPointer<TfrmAutoCheckProfitLoss> history = newest<TfrmAutoCheckProfitLoss>();
    ASSERT_TRUE(history);
    history->MainGrid->SetRow(1);
    seam::takeAsked();
    const auto billForms = [] {
        int n = 0;
        for (QWidget* w : QApplication::allWidgets())
            n += qobject_cast<TfrmBaseBillForm*>(w) && w->isVisible();
        return n;
    };
    // Counted beforehand because the bill beside is visible as well; what matters is that the
    // number does not grow.
    const int open = billForms();
    history->ViewDraft(133);
    QApplication::processEvents();
    EXPECT_EQ(texts(seam::takeAsked()), QStringList({QStringLiteral("该盘点单没有生成相应的报损单！")}));
    EXPECT_EQ(billForms(), open) << "nothing opened";
    const qint64 spill = history->LinkValue(22).toLongLong();
    history->ViewDraft(134);
    QApplication::processEvents();
    EXPECT_TRUE(testkit::VisibleBillForm(spill));

    // Item 43 on: no preparation, the lists need a store, and a count compares with the stock as
    // it is now (W2 10 in stock, 8 counted).
    SysConfigCache[43] = true;
    server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 43"));
    seam::takeAsked();
    menu(QStringLiteral("开始盘点准备"));
    // One message and nothing else: the preparation stops before it asks for a store.
    EXPECT_EQ(texts(seam::takeAsked()), QStringList({QStringLiteral("系统配置[盘点时总是以当前库存为参照]时,不需要做盘点准备！")}));
    {
        TfrmFilterAutoCheckProfitLoss f(0, m_session->Main());
        f.Confirm();
        EXPECT_FALSE(f.Confirmed);
        EXPECT_EQ(texts(seam::takeAsked()), QStringList({QStringLiteral("系统配置[盘点时总是以当前库存为参照]时,盘点仓库不能为空！")}));
    }
    // The same rule when the range is answered through the queue: without a StockID it is not
    // confirmed.
    seam::queueAnswer(QVariantMap{{QStringLiteral("StartDate"), QStringLiteral("2024-01-01")}, {QStringLiteral("EndDate"), QStringLiteral("2024-04-30")}});
    EXPECT_FALSE(SelectStockCheckRange(0).Confirmed) << "a range without a store";
    // The earlier overflow was not posted, so W2 still stands at 10: 8 counted gives a loss of 2
    // at 5, worth 10. No preparation was made for it.
    ASSERT_GT(enterCountBill({{"W2", 8}}), 0);
    EXPECT_EQ(generate(list), QStringLiteral("恭喜，盘点单生成报损报溢单成功，并清空了旧的盘点准备库存！"));
    EXPECT_EQ(draft(133), QStringLiteral("W2:2.0:10.0"));
    history->PostRefresh();
    QApplication::processEvents();
    shot(history, "autocheck-item43-history.png");
}
