// The opening accounts and the opening consignment stock in the real main window against a real
// TarvoServer, the forms opened from their menu entries beside each other: cash and bank typed in
// the cash form, the subjects nobody types refused, a client's opening as the receivables send it,
// goods consigned out to the client with two serials entered in the consignment box and listed
// by the serial picker, the opening stock; the opening check balances the capital, the books are
// opened through the open-books dialog, two of the goods are settled in the real settlement form
// imported from the opening bill, and every entry is refused afterwards, each with its word. Goods
// consigned in, the show modes, Enter in the partner box, and an operator of a second company
// logged in on the server. The consignment box's rules and the subject rule are tables of their
// own.
#include "BillFormContract.h"
#include "Dispatch.h"
#include "Invariants.h"
#include "MainWindow.h"
#include "TempHome.h"
#include "ClientLogin.h"
#include "RawClient.h"
#include "TestServer.h"
#include "uBillSerials.h"
#include "uBill_SellBuy.h"
#include "uDataModule.h"
#include "uEditAccountIniQuantity.h"
#include "uEditInitOver.h"
#include "uEditStockNumberIni.h"
#include "uEntryProcs.h"
#include "uExEdit.h"
#include "uMathPublic.h"
#include "uOpeningAccountsRules.h"
#include "uQueryIniDataImport.h"
#include "uQueryIniStockEntrust.h"
#include "uSeams.h"
#include "uSelectBasicForm.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include "../../base/tests/helper_picker.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSet>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

using namespace openingaccounts;

namespace {

using A = TfrmQueryIniDataImport;
using E = TfrmQueryIniStockEntrust;

class OpeningAccountsForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_session = std::make_unique<testkit::TContractSession>(server, home.path());
        ASSERT_TRUE(m_session->Start());
        server.sql(QStringLiteral(
            "INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('INIOVER', '0');"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName, NodeSum) VALUES ('CC001', '00000', '客户C', 0), "
            "('CC000', '00000', '客户分类', 1);"
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('KK001', '00000', '仓库K');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0) VALUES ('WW001', '00000', 'W', '商品W', '个'), "
            "('WW002', '00000', 'V', '商品V', '个')"));
        seam::onAsk([this](const seam::ModalRequest& r) { answer(r); });
        seam::takeAsked();
    }
    void TearDown() override
    {
        seam::onAsk({});
        m_session.reset();
    }

    void answer(const seam::ModalRequest& r)
    {
        asked << r.kind + QLatin1Char(':') + r.text;
        QObject* form = r.extra.value(QStringLiteral("form")).value<QObject*>();
        if (r.kind == QLatin1String("SelectBasic")) {
            const QString id = picks.empty() ? QString() : picks.front();
            if (!picks.empty())
                picks.pop_front();
            ChooseInPicker(r, id);
        } else if (r.kind == QLatin1String("InputOpeningAmount")) {
            auto* f = qobject_cast<TfrmEditAccountIniQuantity*>(form);
            const QString text = amounts.empty() ? QString() : amounts.front();
            if (!amounts.empty())
                amounts.pop_front();
            if (f)
                f->SumTo_Edit->setText(text);
            seam::queueAnswer(!text.isEmpty());
        } else if (r.kind == QLatin1String("EditOpeningEntrustRow")) {
            auto* f = qobject_cast<TfrmEditStockNumberIni*>(form);
            seam::queueAnswer(f && box && box(f));
        } else if (r.kind == QLatin1String("InputSerialNos")) {
            // The serial entry confirms the numbers the test gives.
            seam::queueAnswer(serials);
        } else if (r.kind == QLatin1String("SelectSerialNo")) {
            // The select dialog's own list, read from the server as the dialog reads it.
            TfrmQuerySerialNoSelect f;
            listed.clear();
            if (f.LoadList(r.text))
                for (int i = 0; i < f.RecordCount; ++i)
                    listed << f.MainGrid->item(i, 1)->text();
            seam::queueAnswer(QString());
        } else if (r.kind == QLatin1String("SelectSourceBills")) {
            // The import's bill list: the bill the test takes from.
            sourceBills = r.extra.value(QStringLiteral("bills")).toList();
            seam::queueAnswer(QVariantList{importBill});
        } else if (r.kind == QLatin1String("SelectSourceWares")) {
            seam::queueAnswer(QStringLiteral("all"));
        } else if (r.kind == QLatin1String("TfrmEditInitOver")) {
            if (auto* f = qobject_cast<TfrmEditInitOver*>(form))
                reopen ? f->bbUnOpenClick() : f->bbOpenClick();
            seam::queueAnswer(1);
        } else {
            const QString a = replies.empty() ? QStringLiteral("myok") : replies.front();
            if (!replies.empty())
                replies.pop_front();
            seam::queueAnswer(a);
        }
    }
    static void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template<class T>
    static QSet<T*> shownForms()
    {
        QSet<T*> out;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<T*>(w); f && f->isVisible())
                out.insert(f);
        return out;
    }
    // The form of the kind the entry just opened.
    template<class T>
    static T* opened(const QSet<T*>& before)
    {
        for (T* f : shownForms<T>())
            if (!before.contains(f))
                return f;
        return nullptr;
    }
    A* openAccounts(const char* caption, const char* kind)
    {
        const QSet<A*> before = shownForms<A>();
        RunEntryProc(QStringLiteral("ShowIniDataImport"), {407, QStringLiteral("'%1'").arg(QLatin1String(kind)), 0},
                     QString::fromUtf8(caption));
        settle();
        return opened<A>(before);
    }
    E* openEntrust(int kind)
    {
        const QSet<E*> before = shownForms<E>();
        RunEntryProc(QStringLiteral("ShowIniStockEntrust"), {407, kind}, kind == 1 ? QStringLiteral("期初委托商品") : QStringLiteral("期初受托商品"));
        settle();
        return opened<E>(before);
    }
    static int rowOf(TStringExGrid* g, int col, const QString& text)
    {
        for (int r = 1; r < g->RowCount(); ++r)
            if (g->GetCellByColID(col, r).trimmed() == text)
                return r;
        return -1;
    }
    // Enter on the subject's row.
    void enterOn(A* f, const char* code)
    {
        const int r = rowOf(f->MainGrid, A::cCode, QLatin1String(code));
        ASSERT_GT(r, 0) << code;
        f->MainGrid->SetRow(r);
        int key = Qt::Key_Return;
        f->MainGrid->OnKeyDown(key, {});
        settle();
    }
    static QString amountOf(A* f, const char* code)
    {
        const int r = rowOf(f->MainGrid, A::cCode, QLatin1String(code));
        return r < 0 ? QString() : f->MainGrid->GetCellByColID(A::cAmount, r);
    }
    QStringList messages()
    {
        QStringList out;
        for (const QString& a : asked)
            if (a.startsWith(QLatin1String("ShowMsg:")))
                out << a.mid(8);
        asked.clear();
        return out;
    }
    int rawAccountRow(const QString& account, double amount, const QString& client = QString())
    {
        QVariant out = 0.0, result = -9;
        const QString e;
        DataModule1->TryCall(disp::SaveOpeningRow, GetOperatorID(), GetCompanyID(), 0, 0, account, e, client, e, e, e, QStringLiteral("00"),
                             amount, 0.0, 0.0, amount, e, e, e, e, e, 0, e, e, Var(out), Var(result));
        return result.toInt();
    }
    int rawStockRow(const char* ware, double qty, double amount)
    {
        QVariant out = 0.0, result = -9;
        const QString e;
        DataModule1->TryCall(disp::SaveOpeningRow, GetOperatorID(), GetCompanyID(), 0, 0, QStringLiteral("0000100001"),
                             QString::fromLatin1(ware), e, e, QStringLiteral("KK001"), e, QStringLiteral("00"), qty, 0.0, amount / qty, amount,
                             e, e, e, e, e, 0, e, e, Var(out), Var(result));
        return result.toInt();
    }
    int rawEntrustRow(double qty)
    {
        QVariant result = -9;
        const QString e;
        DataModule1->TryCall(disp::SaveOpeningEntrustRow, GetOperatorID(), GetCompanyID(), QStringLiteral("WW002"), QStringLiteral("CC001"),
                             qty, 0.0, qty, e, e, e, e, e, qty, 1, 0.0, qty, e, Var(result));
        return result.toInt();
    }
    double opening(const char* account)
    {
        return server.scalar(QStringLiteral("SELECT SumTo00 FROM AAAAAAA WHERE AccountID = ?"), {QLatin1String(account)}).toDouble();
    }
    void shot(const QString& name)
    {
        if (!qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
            return;
        QApplication::processEvents();
        m_session->Main()->grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("openingaccounts_%1.png").arg(name)));
    }

    testkit::TempHome home;
    testkit::TestServer server;
    std::unique_ptr<testkit::TContractSession> m_session;
    std::deque<QString> picks, replies, amounts;
    QStringList asked;
    std::function<bool(TfrmEditStockNumberIni*)> box;
    QString serials;     // what the serial entry confirms
    QStringList listed;  // what the serial select dialog listed
    qint64 importBill = 0;    // the bill a bill form's import takes from
    QVariantList sourceBills; // the bills the import listed
    bool reopen = false; // the open-books dialog goes back to the opening
};

} // namespace

TEST_F(OpeningAccountsForms, TheOpeningEnteredCheckedOpenedAndThenRefused)
{
    QPointer<A> cash = openAccounts("期初现金银行", "C");
    ASSERT_TRUE(cash);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(cash->parentWidget())) << "a child window of the main window";
    EXPECT_EQ(cash->windowTitle(), QStringLiteral("期初建账现金及银行存款"));
    EXPECT_EQ(cash->MainGrid->RowCount() - 1, 20) << "at least 20 rows";
    // Cash 1,000 and bank 500 typed, with Enter and with a double-click.
    amounts = {QStringLiteral("1000")};
    enterOn(cash, "103");
    amounts = {QStringLiteral("500")};
    cash->MainGrid->SetRow(rowOf(cash->MainGrid, A::cCode, QStringLiteral("104")));
    cash->MainGrid->OnDblClick();
    settle();
    EXPECT_EQ(amountOf(cash, "103"), RoundToKindStr(vkSum, 1000));
    EXPECT_EQ(amountOf(cash, "104"), RoundToKindStr(vkSum, 500));
    EXPECT_DOUBLE_EQ(opening("0000100003"), 1000);
    // An amount beyond the system's range keeps the box open: nothing is stored.
    amounts = {QStringLiteral("100000000000")};
    enterOn(cash, "104");
    EXPECT_DOUBLE_EQ(opening("0000100004"), 500);
    messages();

    // The client owes 300, entered as the receivables' opening mode sends it; 5 W consigned to the
    // client at a cost of 40 with two serials through the consignment form; the opening stock 953.
    ASSERT_EQ(rawAccountRow(QStringLiteral("0000100005"), 300, QStringLiteral("CC001")), 0);
    EXPECT_EQ(rawAccountRow(QStringLiteral("0000100005"), 300, QStringLiteral("CC000")), -200) << "a class client";
    QPointer<E> consigned = openEntrust(1);
    ASSERT_TRUE(consigned);
    EXPECT_EQ(consigned->lblCaption->text(), QStringLiteral("委托代销期初库存状况"));
    EXPECT_EQ(consigned->lblClient->text(), QStringLiteral("客  户"));
    const int w = rowOf(consigned->MainGrid, E::cCode, QStringLiteral("W"));
    ASSERT_GT(w, 0);
    consigned->MainGrid->SetRow(w);
    picks = {QStringLiteral("CC001")};
    consigned->tbEdit->trigger();
    settle();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("所有单位时不能修改。请先选择某一单位后再修改！")});
    EXPECT_EQ(consigned->ClientID, QStringLiteral("CC001"));
    EXPECT_EQ(consigned->edtClientInfo->text(), QStringLiteral("客户C"));
    box = [](TfrmEditStockNumberIni* f) {
        EXPECT_FALSE(f->edtCostSumTo->isHidden()) << "goods consigned out carry their cost";
        EXPECT_TRUE(f->edtTax->isHidden());
        // The serials through the entry a double-click on the quantity opens: it shows their count.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f->edtQuantity, &dbl);
        EXPECT_EQ(f->edtQuantity->text(), RoundToKindStr(vkQty, 2));
        f->Type(f->edtQuantity, QStringLiteral("5"));
        f->Type(f->edtTaxSumTo, QStringLiteral("250"));
        f->Type(f->edtCostPrice, QStringLiteral("40"));
        return true;
    };
    serials = QStringLiteral("S1\r\rS2\r\r");
    consigned->MainGrid->SetRow(rowOf(consigned->MainGrid, E::cCode, QStringLiteral("W")));
    consigned->tbEdit->trigger();
    settle();
    EXPECT_TRUE(messages().isEmpty());
    const int wr = rowOf(consigned->MainGrid, E::cCode, QStringLiteral("W"));
    EXPECT_EQ(consigned->MainGrid->GetCellByColID(E::cQuantity, wr), RoundToKindStr(vkQty, 5));
    EXPECT_EQ(consigned->MainGrid->GetCellByColID(E::cCostSumTo, wr), RoundToKindStr(vkSum, 200));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(SerialNo, ' ') FROM AAAACDW WHERE ClientID = 'CC001'")).toString(),
              QStringLiteral("S1 S2"));
    // The row's serials in the select dialog, with all partners and with the client.
    consigned->tbSerialNo->trigger();
    settle();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("S1"), QStringLiteral("S2")}));
    shot(QStringLiteral("consigned_out"));
    ASSERT_EQ(rawStockRow("WW001", 100, 600), 0);
    ASSERT_EQ(rawStockRow("WW002", 353, 353), 0);

    // The whole opening in the accounts form beside the others: the receivable and the goods
    // consigned out follow their entries and nobody types them.
    QPointer<A> books = openAccounts("期初账务数据", "Z");
    ASSERT_TRUE(books);
    EXPECT_EQ(books->windowTitle(), QStringLiteral("期初建账账务数据"));
    EXPECT_EQ(amountOf(books, "105"), RoundToKindStr(vkSum, 300));
    EXPECT_EQ(amountOf(books, "108"), RoundToKindStr(vkSum, 200));
    EXPECT_EQ(amountOf(books, "101"), RoundToKindStr(vkSum, 953));
    EXPECT_EQ(books->MainGrid->GetCellByColID(A::cName, rowOf(books->MainGrid, A::cCode, QStringLiteral("103"))), QStringLiteral("  现金"));
    const struct
    {
        const char* code;
        const char* word;
    } refused[] = {{"1", kTotalRow},  {"101", kNotTyped}, {"105", kNotTyped}, {"201", kNotTyped}, {"207", kNotTyped},
                   {"111", kNotTyped}, {"108", kNotTyped}, {"203", kNotTyped}, {"106", kNotTyped}, {"502", kNotTyped}};
    for (const auto& k : refused) {
        amounts = {QStringLiteral("7")};
        enterOn(books, k.code);
        EXPECT_EQ(messages(), QStringList{QString::fromUtf8(k.word)}) << k.code;
        EXPECT_EQ(amounts.size(), 1u) << k.code << ": no amount box";
    }
    amounts.clear();
    shot(QStringLiteral("z_before_check"));

    // 开账检查: not balanced; OK books the difference to paid-in capital; then it balances.
    replies = {QStringLiteral("myok")};
    books->tbCheck->trigger();
    settle();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("您的期初资本不平，是否把它作为实收资本处理！")});
    EXPECT_EQ(amountOf(books, "501"), RoundToKindStr(vkSum, 2953));
    books->tbCheck->trigger();
    settle();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("检查完成,可以开帐！")});
    shot(QStringLiteral("z_checked"));
    // 图形比较 opens the subject's monthly comparison.
    books->MainGrid->SetRow(rowOf(books->MainGrid, A::cCode, QStringLiteral("103")));
    books->tbGraph->trigger();
    settle();
    EXPECT_TRUE(messages().isEmpty());
    QWidget* compare = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("frmQueryDrawBarCompare"))
            compare = w;
    ASSERT_TRUE(compare);
    EXPECT_EQ(compare->windowTitle(), QStringLiteral("图形比较-会计科目"));
    compare->close();
    settle();

    // The books opened through the open-books dialog.
    RunEntryProc(QStringLiteral("ShowInitOver"), {}, QStringLiteral("系统开账"));
    settle();
    messages();
    ASSERT_EQ(server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'INIOVER'")).toString(), QStringLiteral("1"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) || '/' || MIN(Number) || '/' || MIN(ClientID) FROM AAAAABG WHERE BillType = 151"))
                  .toString(),
              QStringLiteral("1/期初/CC001"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(SerialNo, ' ') FROM AAAACDV WHERE ClientID = 'CC001'")).toString(),
              QStringLiteral("S1 S2"));
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT ReceiveSumTo FROM AAAAABY WHERE SelfID = 'CC001'")).toDouble(),
                     server.scalar(QStringLiteral("SELECT SumTo FROM AAAAAAC WHERE SelfID = '0000100005'")).toDouble());
    EXPECT_EQ(testkit::BrokenInvariants(server), QStringList());

    // 反开账 goes back to the opening state, without the opening bill; opening again makes it again.
    reopen = true;
    RunEntryProc(QStringLiteral("ShowInitOver"), {}, QStringLiteral("系统开账"));
    settle();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("系统回复到期初状态，可以继续修改期初！")});
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG")).toInt(), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAACDV")).toInt(), 0);
    reopen = false;
    RunEntryProc(QStringLiteral("ShowInitOver"), {}, QStringLiteral("系统开账"));
    settle();
    messages();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) || '/' || MIN(Number) FROM AAAAABG WHERE BillType = 151")).toString(),
              QStringLiteral("1/期初"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAACDV")).toInt(), 2);

    // Two of the goods settled in the real settlement form beside the others, imported from the
    // opening bill as from any goods sent: the open quantity offered, the cost it was entered at.
    importBill = server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE BillType = 151")).toLongLong();
    auto* main = dynamic_cast<TfrmMainWindow*>(m_session->Main());
    ASSERT_TRUE(main);
    main->RunItem(QStringLiteral("menu_qn_227"));
    settle();
    const QList<QMdiSubWindow*> windows = main->MdiArea()->subWindowList();
    auto* settlement = windows.isEmpty() ? nullptr : qobject_cast<TfrmBillSellBuy*>(windows.last()->widget());
    ASSERT_TRUE(settlement);
    ASSERT_EQ(settlement->BillType, 152);
    settlement->ClientID = QStringLiteral("CC001");
    settlement->Client_Edit->setText(QStringLiteral("客户C"));
    settlement->tbInputStockEntrust->trigger();
    settle();
    // The opening bill names no store (the goods were out before the books began): the header
    // takes the imported bill's, and the clerk picks the store.
    EXPECT_TRUE(settlement->StockID.isEmpty());
    settlement->StockID = QStringLiteral("KK001");
    settlement->Stock_Edit->setText(QStringLiteral("仓库K"));
    EXPECT_TRUE(sourceBills.contains(QVariant(importBill)) || sourceBills.contains(QVariant(int(importBill)))) << "the opening bill is listed";
    ASSERT_EQ(settlement->Rows[1].WareID, QStringLiteral("WW001"));
    EXPECT_EQ(settlement->Rows[1].OrderBillType, 151);
    EXPECT_DOUBLE_EQ(StrToFloatDef0(settlement->MainGrid->GetCellByColID(BillColQuantity, 1)), 5) << "the open quantity";
    EXPECT_DOUBLE_EQ(StrToFloatDef0(settlement->MainGrid->GetCellByColID(BillColRetailPrice, 1)), 40) << "the cost entered";
    testkit::TypeRowFigure(settlement, 1, BillColQuantity, 2);
    testkit::TypeRowFigure(settlement, 1, BillColPrice, 60);
    settlement->CurCol = -1;
    shot(QStringLiteral("settled_from_opening"));
    messages();
    settlement->tbSave->trigger();
    settle();
    ASSERT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 152 AND Draft = 2")).toInt(), 1)
        << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT ToQuantity FROM AAAAAAT WHERE BillID = ?"), {importBill}).toDouble(), 2);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Quantity || '/' || SumTo FROM tv_partner_stock WHERE ClientID = 'CC001'")).toString(),
              QStringLiteral("3.0/120.0"));
    EXPECT_EQ(testkit::BrokenInvariants(server), QStringList());
    messages();

    // Every entry is refused now, each with its word.
    amounts = {QStringLiteral("9")};
    enterOn(cash, "103");
    EXPECT_EQ(messages(), QStringList{QString::fromUtf8(kOpeningDone)}) << "a form opened before";
    EXPECT_DOUBLE_EQ(opening("0000100003"), 1000);
    QPointer<A> late = openAccounts("期初现金银行", "C");
    ASSERT_TRUE(late);
    EXPECT_EQ(late->EditMode, QLatin1Char('R'));
    EXPECT_FALSE(late->tbEdit->isEnabled());
    amounts = {QStringLiteral("9")};
    enterOn(late, "103");
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(amounts.size(), 1u) << "Enter does nothing";
    amounts.clear();
    consigned->MainGrid->SetRow(rowOf(consigned->MainGrid, E::cCode, QStringLiteral("W")));
    consigned->tbEdit->trigger();
    settle();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("系统期初建账已经完成，不能再修改期初了！")});
    EXPECT_FALSE(consigned->tbEdit->isEnabled());
    EXPECT_EQ(rawAccountRow(QStringLiteral("0000100003"), 5), -100);
    EXPECT_EQ(rawEntrustRow(1), -100);
    shot(QStringLiteral("after_opening"));
}

TEST_F(OpeningAccountsForms, GoodsConsignedInTheShowModesAndAnotherCompany)
{
    QPointer<E> in = openEntrust(5);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->lblCaption->text(), QStringLiteral("受托代销期初库存状况"));
    EXPECT_EQ(in->lblClient->text(), QStringLiteral("供应商"));
    // Enter in the partner box opens the picker.
    picks = {QStringLiteral("CC001")};
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(in->edtClientInfo, &enter);
    settle();
    EXPECT_TRUE(picks.empty()) << "the picker opened";
    EXPECT_EQ(in->ClientID, QStringLiteral("CC001"));
    EXPECT_EQ(in->edtClientInfo->text(), QStringLiteral("客户C"));
    // Kind 5: no cost asked, the tax rate hidden at 0; the cost stored is the receipt amount.
    box = [](TfrmEditStockNumberIni* f) {
        EXPECT_TRUE(f->edtCostSumTo->isHidden() && f->edtCostPrice->isHidden() && f->edtTax->isHidden());
        EXPECT_EQ(f->lblTaxSumTo->text(), QStringLiteral("收货金额"));
        f->Type(f->edtQuantity, QStringLiteral("3"));
        f->Type(f->edtTaxPrice, QStringLiteral("12"));
        return true;
    };
    in->MainGrid->SetRow(rowOf(in->MainGrid, E::cCode, QStringLiteral("W")));
    in->tbEdit->trigger();
    settle();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Quantity || '/' || TaxSumTo || '/' || SumTo || '/' || CostSumTo || '/' || Tax FROM "
                                           "tv_opening_consign WHERE Kind = 5"))
                  .toString(),
              QStringLiteral("3.0/36.0/36.0/36.0/0.0"));
    EXPECT_DOUBLE_EQ(opening("0000200003"), 36);

    // 显示方式 refills the list: 库存<>0 the wares held, 库存 =0 the others, a negative quantity
    // (one an older account set may hold) among them.
    auto shown = [&](int mode) {
        in->cmbShowMode->setCurrentIndex(mode);
        settle();
        QStringList out;
        for (int r = 1; r < in->MainGrid->RowCount(); ++r)
            if (const QString code = in->MainGrid->GetCellByColID(E::cCode, r).trimmed(); !code.isEmpty())
                out << code + QLatin1Char('=') + QString::number(StrToFloatDef0(in->MainGrid->GetCellByColID(E::cQuantity, r)));
        out.sort();
        return out;
    };
    EXPECT_EQ(shown(1), QStringList{QStringLiteral("W=3")});
    EXPECT_EQ(shown(2), QStringList{QStringLiteral("V=0")});
    EXPECT_EQ(shown(0), (QStringList{QStringLiteral("V=0"), QStringLiteral("W=3")}));
    server.sql(QStringLiteral("INSERT INTO tv_opening_consign (CompanyID, Kind, ClientID, WareID, Quantity, TaxSumTo, SumTo, CostSumTo) "
                              "VALUES ('00001', 5, 'CC001', 'WW002', -1, 0, 0, 0)"));
    in->tbRefresh->trigger();
    settle();
    EXPECT_EQ(shown(1), QStringList{QStringLiteral("W=3")});
    EXPECT_EQ(shown(2), QStringList{QStringLiteral("V=-1")});
    shown(0);
    shot(QStringLiteral("consigned_in"));

    // An operator of a second company, logged in on the server as that company's: its own
    // company's openings are typed; with the head office chosen every edit is refused, and the
    // server refuses the head office's rows from this operator.
    server.sql(QStringLiteral("INSERT INTO AAAAACD (SelfID, ParentID, NodeSum, LongName) VALUES ('00002', '00000', 0, '分公司');"
                              "INSERT OR REPLACE INTO AAAAADG (SelfID, ParentID, LongName, CompanyID) VALUES ('00001', '00000', '分公司会计', "
                              "'00002');"
                              "INSERT OR REPLACE INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '%1')")
                   .arg(testkit::rightsHolding({{407, 1}, {407, 2}, {587, 1}})));
    ASSERT_TRUE(testkit::verifyOperator(*DataModule1, QStringLiteral("00001"), QString()));
    const QString ownCompany = DataModule1->CompanyID;
    DataModule1->OperatorID = QStringLiteral("00001");
    DataModule1->CompanyID = QStringLiteral("00002");
    struct Back
    {
        QString company;
        ~Back()
        {
            testkit::verifyOperator(*DataModule1, QStringLiteral("00000"), QString());
            DataModule1->OperatorID = QStringLiteral("00000");
            DataModule1->CompanyID = company;
        }
    } back{ownCompany};
    testkit::OperatorRights rights({{407, 1}, {407, 2}, {587, 1}});
    QPointer<A> cash = openAccounts("期初现金银行", "C");
    ASSERT_TRUE(cash);
    messages();
    amounts = {QStringLiteral("70")};
    enterOn(cash, "103");
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT SumTo00 FROM AAAAAAA WHERE CompanyID = '00002' AND AccountID = '0000100003'"))
                         .toDouble(),
                     70);
    ASSERT_TRUE(cash->CompanyIDs);
    const int head = int(cash->CompanyIDs->indexOf(QStringLiteral("00001")));
    ASSERT_GE(head, 0) << "the head office is in the company list";
    cash->cbxCompany->setCurrentIndex(head);
    settle();
    // The head office's figures are not the branch operator's to read: the server refuses the
    // subjects of that company, and the form says so.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("您没有使用此项功能的权限！")});
    amounts = {QStringLiteral("5")};
    enterOn(cash, "103");
    EXPECT_EQ(messages(), QStringList{QString::fromUtf8(kOtherCompany)});
    EXPECT_EQ(amounts.size(), 1u) << "no amount box";
    QPointer<E> other = openEntrust(5);
    ASSERT_TRUE(other);
    other->cbxCompany->setCurrentIndex(int(other->CompanyIDs->indexOf(QStringLiteral("00001"))));
    settle();
    other->MainGrid->SetRow(rowOf(other->MainGrid, E::cCode, QStringLiteral("W")));
    other->tbEdit->trigger();
    settle();
    EXPECT_EQ(messages(), QStringList{QString::fromUtf8(kOtherCompany)});
    DataModule1->CompanyID = QStringLiteral("00001"); // what a client that skipped its own check would send
    EXPECT_EQ(rawAccountRow(QStringLiteral("0000100003"), 5), -10);
    EXPECT_EQ(rawEntrustRow(1), -10);
    DataModule1->CompanyID = QStringLiteral("00002");
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT COALESCE(SUM(SumTo00), 0) FROM AAAAAAA WHERE CompanyID = '00001' AND "
                                                  "AccountID = '0000100003'"))
                         .toDouble(),
                     0)
        << "the head office's cash untouched";
    shot(QStringLiteral("other_company"));
}

TEST(OpeningAccountsRules, SubjectsTypedDirectly)
{
    const struct
    {
        const char* id;
        bool typed;
    } cases[] = {{"0000100003", true},  {"0000100004", true},  {"0000100002", true},  {"0000500001", true},
                 {"0000200006", true},  {"0000100001", false}, {"0000100005", false}, {"0000200001", false},
                 {"0000200007", false}, {"0000100011", false}, {"0000100008", false}, {"0000200003", false},
                 {"0000100009", false}, {"0000200002", false}, {"0000100006", false}, {"0000500002", false},
                 {"0000300001", false}, {"000040000300005", false}};
    for (const auto& k : cases)
        EXPECT_EQ(SubjectTypedDirectly(QLatin1String(k.id)), k.typed) << k.id;
    EXPECT_EQ(AccountSaveMessage(-100), QString::fromUtf8(kOpeningDone));
    EXPECT_EQ(AccountSaveMessage(-4), QString::fromUtf8(kNotTyped));
    EXPECT_TRUE(AccountSaveMessage(-77).contains(QLatin1String("-77")));
    EXPECT_EQ(GridRows(3), 20);
    EXPECT_EQ(GridRows(30), 32);
}

TEST(OpeningAccountsRules, TheConsignmentBox)
{
    const struct
    {
        double qty, taxSum, cost;
        bool costShown;
        const char* word;
    } checks[] = {
        {0, 0, 0, true, ""},       {5, 250, 200, true, ""},   {0, 100, 100, true, kBothZeroOrPositive},
        {5, 0, 0, true, kBothZeroOrPositive}, {-1, -10, 0, false, kBothZeroOrPositive},
        {1, 100, 0, true, kCostRequired}, {1, 100, 0, false, ""},
    };
    for (const auto& k : checks)
        EXPECT_EQ(CheckEntrustBox(k.qty, k.taxSum, k.cost, k.costShown), QString::fromUtf8(k.word)) << k.qty << "/" << k.taxSum;
    EXPECT_DOUBLE_EQ(NetOfTax(117, 17), 100);
    EXPECT_DOUBLE_EQ(HandedBackCost(5, 0, 117, 17), 100);
    EXPECT_DOUBLE_EQ(HandedBackCost(5, 0, 36, 0), 36);
    EXPECT_DOUBLE_EQ(HandedBackCost(1, 80, 117, 17), 80);
    TEntrustBox b{4, 10, 0, 2.5, 0};
    QuantityChanged(b);
    EXPECT_DOUBLE_EQ(b.TaxSumTo, 40);
    EXPECT_DOUBLE_EQ(b.CostSumTo, 10);
    b.TaxSumTo = 50;
    TaxSumChanged(b);
    EXPECT_DOUBLE_EQ(b.TaxPrice, 12.5);
    b.CostSumTo = 6;
    CostSumChanged(b);
    EXPECT_DOUBLE_EQ(b.CostPrice, 1.5);
    b.Quantity = 0;
    QuantityChanged(b);
    EXPECT_DOUBLE_EQ(b.TaxPrice + b.TaxSumTo + b.CostPrice + b.CostSumTo, 0);
}

// The box itself: kind 1 refuses an amount without a cost and a quantity of 0 with an amount,
// kind 5 asks no cost.
TEST(OpeningAccountsRules, TheBoxRefusesAndKeepsItsFieldsByKind)
{
    seam::onAsk({});
    seam::scriptModal(true);
    TfrmEditStockNumberIni out(1, false);
    out.Load(0, 0, 0, 0, 0);
    out.Type(out.edtQuantity, QStringLiteral("1"));
    out.edtTaxSumTo->setText(QStringLiteral("100"));
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(out.CheckInput());
    EXPECT_EQ(seam::takeAsked().value(0).text, QString::fromUtf8(kCostRequired));
    out.Type(out.edtQuantity, QStringLiteral("0"));
    out.edtTaxSumTo->setText(QStringLiteral("100"));
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(out.CheckInput());
    EXPECT_EQ(seam::takeAsked().value(0).text, QString::fromUtf8(kBothZeroOrPositive));
    out.Type(out.edtQuantity, QStringLiteral("4"));
    out.Type(out.edtTaxPrice, QStringLiteral("25"));
    out.Type(out.edtCostSumTo, QStringLiteral("60"));
    EXPECT_EQ(out.edtTaxSumTo->text(), RoundToKindStr(vkSum, 100));
    EXPECT_EQ(out.edtCostPrice->text(), RoundToKindStr(vkPrice, 15));
    EXPECT_TRUE(out.CheckInput());
    // A ware sold by serial: the quantity is the serials' count, Enter in it opens their entry.
    TfrmEditStockNumberIni strict(1, true);
    EXPECT_TRUE(strict.edtQuantity->isReadOnly());
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("A\r\rB\r\rC\r\r"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(strict.edtQuantity, &enter);
    EXPECT_EQ(seam::takeAsked().value(0).kind, QStringLiteral("InputSerialNos"));
    EXPECT_EQ(strict.edtQuantity->text(), RoundToKindStr(vkQty, 3));
    EXPECT_EQ(strict.SerialList, QStringLiteral("A\r\rB\r\rC\r\r"));
    TfrmEditStockNumberIni in(5, false);
    EXPECT_TRUE(in.edtCostSumTo->isHidden() && in.lblCostSumTo->isHidden() && in.edtTax->isHidden() && in.lblTax->isHidden());
    EXPECT_EQ(in.lblTaxPrice->text(), QStringLiteral("收货单价"));
    EXPECT_EQ(out.lblTaxPrice->text(), QStringLiteral("发货单价"));
    seam::scriptModal(false);
}
