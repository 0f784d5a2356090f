// The opening stock's bill-style entry in the real main window against a real TarvoServer, beside
// an open voucher: wares typed by code and stored as opening rows, a batch-costed ware's row
// opening its batch list, a store change storing first and showing the new store's figures,
// closing with unsaved edits asking, the rows a store refuses with their words, the cells typed
// into, and Enter on the last row growing the grid together with its row block. The opening
// stock box ('P' and 'B') is driven through its own edits.
#include "../../base/tests/helper_picker.h"
#include "BillFormContract.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "MainWindow.h"
#include "Invariants.h"
#include "RawClient.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBill_InitStockWareBill.h"
#include "uQueryStockWareInit.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uEditAccountIniQuantity.h"
#include "uEditCustomerPriceModify.h"
#include "uEditIniStockWare.h"
#include "uSelectDialogs.h"
#include "uEditInitOver.h"
#include "uOpeningStockImport.h"
#include "uOpeningStockRow.h"
#include "uEntryProcs.h"
#include "uExEdit.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uOpeningStockRules.h"
#include "uSeams.h"
#include "uServerConfig.h"
#include "uSelectBasicForm.h"
#include "uStartup.h"
#include "uStockBlockRecord.h"
#include "uStringExGrid.h"
#include "uSubsystems.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

using namespace openingstock;

namespace {

using F = TfrmBillInitStockWareBill;

// What the stock box is given before it is confirmed: quantity, price and amount texts; the edit
// left last (3 the quantity, 5 the amount); false cancels.
struct Box
{
    QString qty, price, amount;
    int leave = 3;
    bool ok = true;
};

class OpeningStockBill : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program started in the main window as a user starts it.
        m_session = std::make_unique<testkit::TContractSession>(server, home.path());
        ASSERT_TRUE(m_session->Start());
        server.sql(QStringLiteral(
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('KK001', '00000', '仓库K'), ('KK002', '00000', '仓库二');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, ProducingArea, CostingMode, UnitName0) VALUES "
            "('WW001', '00000', 'A', '商品A', '杭州', 0, '个'), ('WW002', '00000', 'B', '商品B', '', 1, '个'), "
            "('WW003', '00000', 'C', '商品C', '', 0, '个');"
            "INSERT INTO AAAAAFN (SelfID, ParentID, LongName) VALUES ('U2', '00000', '箱');"
            "INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitName, UnitRate) VALUES ('WW001', 1, 'U2', '箱', 12)"));
        // A voucher stays open beside the form under test.
        ASSERT_TRUE(OpenBillProc(nullptr, 181, 0, QLatin1Char(' '), QLatin1Char('E'), 0, {}));
        seam::onAsk([this](const seam::ModalRequest& r) { answer(r); });
        seam::takeAsked();
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<F*>(w))
                f->Saved = true;
        m_session.reset();
    }
    // The scripted answers: the picker chooses the record with the next id (none: cancelled),
    // the stock box takes the next figures, a message box the next keyword ("myok" when none).
    void answer(const seam::ModalRequest& r)
    {
        asked << r.kind + QLatin1Char(':') + r.text;
        if (r.kind == QLatin1String("SelectBasic")) {
            const QString id = picks.empty() ? QString() : picks.front();
            if (!picks.empty())
                picks.pop_front();
            ChooseInPicker(r, id);
        } else if (r.kind == QLatin1String("ShowCustomerPriceModify")) {
            const Box b = boxes.empty() ? Box{{}, {}, {}, 3, false} : boxes.front();
            if (!boxes.empty())
                boxes.pop_front();
            auto* f = qobject_cast<TfrmEditCustomerPriceModify*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
            boxShown << (f ? f->Edit3->text() + QLatin1Char('/') + f->Edit5->text() : QString());
            if (f && b.ok) {
                f->Edit3->setText(b.qty);
                f->Edit4->setText(b.price);
                f->Edit5->setText(b.amount);
                if (b.leave == 5)
                    f->Edit5Exit();
                else
                    f->Edit3Exit();
            }
            seam::queueAnswer(b.ok);
        } else if (r.kind == QLatin1String("InputIniStockWare") || r.kind == QLatin1String("InputOpeningAmount")) {
            QObject* form = r.extra.value(QStringLiteral("form")).value<QObject*>();
            seam::queueAnswer(fill && fill(form));
        } else if (r.kind == QLatin1String("TfrmEditInitOver")) {
            // 开账 pressed: the capital question and the closing word take the next replies.
            if (auto* f = qobject_cast<TfrmEditInitOver*>(r.extra.value(QStringLiteral("form")).value<QObject*>()))
                f->bbOpenClick();
            seam::queueAnswer(1);
        } else {
            const QString a = replies.empty() ? QStringLiteral("myok") : replies.front();
            if (!replies.empty())
                replies.pop_front();
            seam::queueAnswer(a);
        }
    }
    // The form, opened on a store.
    F* open(const char* store = "KK001", std::function<void(QWidget*)> closed = {})
    {
        picks.push_back(QString::fromLatin1(store));
        F* f = ShowOpeningStockBill(QLatin1Char('P'), GetCompanyID(), closed, m_session->Main());
        QApplication::processEvents();
        return f;
    }
    // A ware typed by its code in the row's code cell and Enter; then its figures through the box.
    void type(F* f, int row, const char* code, const char* id, const Box& box)
    {
        f->GotoCell(cCode, row);
        f->MainGrid->SetCellByColID(cCode, row, QString::fromLatin1(code));
        picks.push_back(QString::fromLatin1(id));
        f->GridEnter();
        ASSERT_EQ(f->CurrentCol(), cQuantity) << code;
        boxes.push_back(box);
        f->GridEnter();
        // A direct match is taken without showing the picker.
        picks.clear();
    }
    // Events run and closed windows gone, as the event loop would leave them.
    static void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString shown(F* f, int row)
    {
        QStringList out;
        for (int c = cRowNo; c < cColumns; ++c)
            out << f->Cell(c, row);
        return out.join(QLatin1Char('|'));
    }
    QString lots(const char* ware)
    {
        return server.scalar(QStringLiteral("SELECT group_concat(x, ';') FROM (SELECT StockID || ',' || COALESCE(PositionID, '') || ',' || Quantity || ',' "
                                            "|| SumTo AS x FROM AAAAAFB WHERE WareID = '%1' ORDER BY StockID, IndexID)")
                                 .arg(QLatin1String(ware)))
            .toString();
    }
    int storeRow(const char* ware, const char* store, double qty, double amount)
    {
        QVariant out = 0.0, result = -9;
        const QString e;
        EXPECT_TRUE(DataModule1->TryCall(disp::SaveOpeningRow, GetOperatorID(), GetCompanyID(), 0, 0, ACCOUNT_STOCK_GOODS_ID,
                                         QString::fromLatin1(ware), e, e, QString::fromLatin1(store), e, QStringLiteral("00"), qty, 0.0,
                                         qty != 0 ? amount / qty : 0.0, amount, e, e, e, e, e, 0, e, e, Var(out), Var(result)));
        return result.toInt();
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
    // The list from the menu "期初库存商品" (every store).
    TfrmQueryStockWareInit* openList()
    {
        RunEntryProc(QStringLiteral("ShowStockWareInit"), {407, 1}, QStringLiteral("期初库存商品"));
        settle();
        TfrmQueryStockWareInit* list = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* q = qobject_cast<TfrmQueryStockWareInit*>(w); q && q->isVisible())
                list = q;
        return list;
    }
    // The list's quantity and amount of the row with the code.
    static QString figuresOf(TfrmQueryStockWareInit* list, const char* code)
    {
        using L = TfrmQueryStockWareInit;
        for (int r = 1; r < list->MainGrid->RowCount(); ++r)
            if (list->MainGrid->GetCellByColID(L::cCode, r) == QLatin1String(code))
                return list->MainGrid->GetCellByColID(L::cQuantity, r) + QLatin1Char('/') + list->MainGrid->GetCellByColID(L::cAmount, r);
        return QString();
    }
    static QString figures(double qty, double amount) { return RoundToKindStr(1, qty) + QLatin1Char('/') + RoundToKindStr(3, amount); }
    // 导入 pressed: Yes to the question, the file, and the next reply for the closing word.
    QStringList importFile(TfrmQueryStockWareInit* list, const QString& file)
    {
        asked.clear();
        replies = {QStringLiteral("myok"), file, QStringLiteral("myok")};
        list->tbAdd->trigger();
        settle();
        replies.clear();
        QStringList said = messages();
        if (!said.isEmpty() && said.first() == openingimport::QuestionText(SerialNoWord))
            said.removeFirst();
        return said;
    }
    // What the opening holds: its lots, serials and the accounts' opening amounts (the work log
    // records each button pressed).
    QString openingState()
    {
        return server.scalar(QStringLiteral("SELECT (SELECT COUNT(*) || '/' || COALESCE(SUM(Quantity), 0) || '/' || COALESCE(SUM(SumTo), 0) FROM "
                                            "AAAAAFB) || ';' || (SELECT COUNT(*) FROM AAAAAEX) || ';' || (SELECT SumTo00 FROM AAAAAAC "
                                            "WHERE SelfID = '0000100001') || ';' || (SELECT COALESCE(SUM(SumTo00), 0) FROM AAAAAAA)"))
            .toString();
    }
    QString opened(const char* table, const char* columns)
    {
        return server.scalar(QStringLiteral("SELECT group_concat(x, ';') FROM (SELECT %1 AS x FROM %2 ORDER BY x)")
                                 .arg(QLatin1String(columns), QLatin1String(table)))
            .toString();
    }
    void shot(const QString& name)
    {
        if (!qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
            return;
        QApplication::processEvents();
        m_session->Main()->grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("openingbill_%1.png").arg(name)));
    }

    testkit::TempHome home;
    testkit::TestServer server;
    std::unique_ptr<testkit::TContractSession> m_session;
    std::deque<QString> picks, replies;
    std::deque<Box> boxes;
    QStringList asked, boxShown;
    // Fills the price tracking box or the amount box; its answer confirms or cancels.
    std::function<bool(QObject*)> fill;
};

} // namespace

TEST_F(OpeningStockBill, ThreeWaresTypedAreStoredAsOpeningRows)
{
    F* f = open();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Caption(), QStringLiteral("库存商品期初数量录入"));
    EXPECT_EQ(f->edtStock->text(), QStringLiteral("仓库K"));
    EXPECT_TRUE(f->Saved);
    // A: 10 boxes of 12 at 5 a piece, typed as 120 at 5; C by its amount; B is costed by batch.
    type(f, 1, "A", "WW001", {QStringLiteral("120"), QStringLiteral("5"), QString()});
    EXPECT_EQ(f->CurrentRow(), 2) << "after the amount Enter goes to the next row's code";
    EXPECT_EQ(f->CurrentCol(), cCode);
    EXPECT_FALSE(f->Saved);
    type(f, 2, "C", "WW003", {QStringLiteral("10"), QString(), QStringLiteral("30"), 5});
    // The batch list of B stores its lots itself; the row shows their totals.
    QStringList batchCalls;
    auto saved = SelectWareStockBlockProc;
    SelectWareStockBlockProc = [&](const QString& ware, const QString& store, const QString& pos, const QString&, int costing, QChar mode,
                                   QChar kind, const QString& company, TStockBlockRecord& block) {
        batchCalls << QStringLiteral("%1,%2,%3,%4,%5%6,%7").arg(ware, store, pos).arg(costing).arg(mode).arg(kind).arg(company);
        block.WareOrder = -1;
        QVariant out = 0.0, result = -9;
        const QString e;
        for (const auto& lot : {std::pair{3.0, 21.0}, std::pair{4.0, 32.0}})
            DataModule1->TryCall(disp::SaveOpeningRow, GetOperatorID(), company, 0, costing, ACCOUNT_STOCK_GOODS_ID, ware, e, e, store, e,
                                 QStringLiteral("00"), lot.first, 0.0, lot.second / lot.first, lot.second, e, e, e, e, e, 0, e, e, Var(out),
                                 Var(result));
    };
    f->GotoCell(cCode, 3);
    f->MainGrid->SetCellByColID(cCode, 3, QStringLiteral("B"));
    picks.push_back(QStringLiteral("WW002"));
    f->GridEnter();
    picks.clear();
    f->GridEnter();
    SelectWareStockBlockProc = saved;
    EXPECT_EQ(batchCalls, QStringList{QStringLiteral("WW002,KK001,,1,WI,") + GetCompanyID()});
    EXPECT_EQ(shown(f, 1), QStringLiteral("1|A|商品A|杭州|加权平均法|%1|%2|%3").arg(RoundToKindStr(1, 120), RoundToKindStr(1, 0), RoundToKindStr(3, 600)));
    EXPECT_EQ(shown(f, 3), QStringLiteral("3|B|商品B||先进先出法|%1|%2|%3").arg(RoundToKindStr(1, 7), RoundToKindStr(1, 0), RoundToKindStr(3, 53)));
    EXPECT_EQ(f->Cell(cAmount, 2), RoundToKindStr(3, 30));
    shot(QStringLiteral("typed"));
    EXPECT_EQ(lots("WW001"), QString()) << "nothing is stored before the save";
    asked.clear();
    f->tbSaveClick();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("保存成功，请继续录入数据！")});
    EXPECT_EQ(lots("WW001"), QStringLiteral("KK001,,120.0,600.0"));
    EXPECT_EQ(lots("WW003"), QStringLiteral("KK001,,10.0,30.0"));
    EXPECT_EQ(lots("WW002"), QStringLiteral("KK001,,3.0,21.0;KK001,,4.0,32.0")) << "the batch ware's lots are the batch list's";
    EXPECT_TRUE(f->Saved);
    EXPECT_EQ(f->Cell(cCode, 1), QString()) << "the grid is cleared after the save";
    EXPECT_TRUE(f->Rows[1].WareID.isEmpty());
    // Typed again, A shows its stored figures.
    f->GotoCell(cCode, 1);
    f->MainGrid->SetCellByColID(cCode, 1, QStringLiteral("A"));
    picks.push_back(QStringLiteral("WW001"));
    f->GridEnter();
    picks.clear();
    EXPECT_EQ(f->Cell(cQuantity, 1), RoundToKindStr(1, 120));
    EXPECT_EQ(f->Cell(cAmount, 1), RoundToKindStr(3, 600));
}

TEST_F(OpeningStockBill, AStoreChangeStoresFirstAndShowsTheNewStoresFigures)
{
    ASSERT_EQ(storeRow("WW001", "KK002", 7, 70), 0);
    F* f = open();
    ASSERT_TRUE(f);
    type(f, 1, "A", "WW001", {QStringLiteral("120"), QStringLiteral("5"), QString()});
    // Cancelled: nothing is stored and the store stays.
    replies.push_back(QStringLiteral("mycancel"));
    f->tbStoreClick();
    EXPECT_EQ(lots("WW001"), QStringLiteral("KK002,,7.0,70.0"));
    EXPECT_EQ(f->StoreID, QStringLiteral("KK001"));
    asked.clear();
    picks.push_back(QStringLiteral("KK002"));
    f->tbStoreClick();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("请确认您要选择仓库吗?")});
    EXPECT_EQ(lots("WW001"), QStringLiteral("KK001,,120.0,600.0;KK002,,7.0,70.0"));
    EXPECT_EQ(f->StoreID, QStringLiteral("KK002"));
    EXPECT_EQ(f->edtStock->text(), QStringLiteral("仓库二"));
    EXPECT_EQ(f->Cell(cQuantity, 1), RoundToKindStr(1, 7));
    EXPECT_EQ(f->Cell(cAmount, 1), RoundToKindStr(3, 70));
    EXPECT_EQ(f->CurrentRow(), 1);
    EXPECT_TRUE(f->Saved);
    shot(QStringLiteral("store_changed"));
    // A row the store refuses keeps the store as it is.
    f->GotoCell(cQuantity, 1);
    f->MainGrid->SetCellByColID(cAmount, 1, QStringLiteral("0"));
    asked.clear();
    f->tbStoreClick();
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("请确认您要选择仓库吗?"), QString::fromUtf8(kRowInvalid), QStringLiteral("数据保存失败！")}));
    EXPECT_EQ(f->StoreID, QStringLiteral("KK002"));
}

TEST_F(OpeningStockBill, ClosingWithUnsavedEditsAsks)
{
    struct Case
    {
        const char* what;
        QString reply;
        bool valid;
        bool closes;
        QString stored;
    } const cases[] = {
        {"No discards", QStringLiteral("mycancel"), true, true, QString()},
        {"Yes stores and closes", QStringLiteral("myok"), true, true, QStringLiteral("KK001,,120.0,600.0")},
        {"Yes with an invalid row stays open", QStringLiteral("myok"), false, false, QString()},
    };
    for (const Case& c : cases) {
        server.sql(QStringLiteral("DELETE FROM AAAAAFB"));
        QList<QWidget*> owners;
        QPointer<F> f = open("KK001", [&](QWidget* o) { owners << o; });
        ASSERT_TRUE(f) << c.what;
        SysConfigCache[18] = !c.valid;   // the box lets a quantity without cost through
        type(f, 1, "A", "WW001", {QStringLiteral("120"), c.valid ? QStringLiteral("5") : QStringLiteral("0"), QString()});
        SysConfigCache[18] = false;
        ASSERT_FALSE(f->Saved) << c.what;
        asked.clear();
        replies.push_back(c.reply);
        f->close();
        settle();
        QStringList said = messages();
        ASSERT_FALSE(said.isEmpty()) << c.what;
        EXPECT_EQ(said.front(), QStringLiteral("你修改了数据，还未保存，是否保存后退出！")) << c.what;
        EXPECT_EQ(f.isNull(), c.closes) << c.what;
        EXPECT_EQ(lots("WW001"), c.stored) << c.what;
        EXPECT_EQ(owners, c.closes ? QList<QWidget*>{m_session->Main()} : QList<QWidget*>{}) << c.what;
        if (f) {
            f->Saved = true;
            f->close();
            QApplication::processEvents();
        }
    }
    // Without edits it closes without a question.
    QPointer<F> f = open();
    asked.clear();
    f->close();
    settle();
    EXPECT_TRUE(f.isNull());
    EXPECT_EQ(messages(), QStringList());
}

TEST_F(OpeningStockBill, RowsAreStoredOnlyWhenTheServerTakesThem)
{
    server.sql(QStringLiteral("UPDATE AAAAAFT SET StrictSerial = 1 WHERE SelfID = 'WW003';"
                              "INSERT INTO AAAAAEX (SerialNo, WareID, StockID, CompanyID, Memo, IndexID) VALUES ('SN1', 'WW003', 'KK002', '', '', 0)"));
    struct Case
    {
        const char* what;
        const char* ware;
        double qty, amount;
        const char* serials;
        QString said;
        bool ok;
        QString lots;
    } const cases[] = {
        {"quantity 5 and amount 0", "WW001", 5, 0, "", QString::fromUtf8(kRowInvalid), false, QString()},
        {"a negative quantity and amount", "WW001", -1, -5, "", QString::fromUtf8(kRowInvalid), false, QString()},
        {"quantity and amount", "WW001", 5, 10, "", QString(), true, QStringLiteral("KK001,,5.0,10.0")},
        {"both zero remove the lot", "WW001", 0, 0, "", QString(), true, QString()},
        {"a serial already in stock", "WW003", 1, 100, "SN1\r\r", QStringLiteral("库存中已存在相同序列号！"), false,
         QStringLiteral("KK001,,2.0,20.0")},
        {"a batch ware is the batch list's", "WW002", 5, 0, "", QString(), true, QString()},
    };
    // C's stored lot outlives a refused replacement.
    ASSERT_EQ(storeRow("WW003", "KK001", 2, 20), 0);
    F* f = open();
    ASSERT_TRUE(f);
    for (const Case& c : cases) {
        f->ClearAllRows();
        f->Rows[1].WareID = QString::fromLatin1(c.ware);
        f->Rows[1].CostingMode = QLatin1String(c.ware) == QLatin1String("WW002") ? 1 : 0;
        f->Rows[1].SerialNumbers = QString::fromLatin1(c.serials);
        f->MainGrid->SetCellByColID(cRowNo, 1, QStringLiteral("1"));
        f->MainGrid->SetCellByColID(cQuantity, 1, QString::number(c.qty));
        f->MainGrid->SetCellByColID(cAmount, 1, QString::number(c.amount));
        asked.clear();
        EXPECT_EQ(f->SaveRow(1), c.ok) << c.what;
        EXPECT_EQ(messages(), c.said.isEmpty() ? QStringList() : QStringList{c.said}) << c.what;
        EXPECT_EQ(lots(c.ware), c.lots) << c.what;
        EXPECT_EQ(f->Cell(cQuantity, 1), QString::number(c.qty)) << c.what << ": a refused row stays as typed";
    }
    // A row without a ware is cleared and passes; another company's rows are not this operator's.
    f->ClearAllRows();
    f->MainGrid->SetCellByColID(cCode, 1, QStringLiteral("x"));
    EXPECT_TRUE(f->SaveRow(1));
    EXPECT_EQ(f->Cell(cCode, 1), QString());
    f->CompanyID = QStringLiteral("99999");
    asked.clear();
    EXPECT_FALSE(f->SaveRow(1));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("不可以操作其他公司资料，请选择本公司再试！")});
    f->CompanyID = GetCompanyID();
    // Once the books are opened the server refuses the row.
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'"));
    f->Rows[1].WareID = QStringLiteral("WW001");
    f->MainGrid->SetCellByColID(cQuantity, 1, QStringLiteral("2"));
    f->MainGrid->SetCellByColID(cAmount, 1, QStringLiteral("4"));
    asked.clear();
    EXPECT_FALSE(f->SaveRow(1));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("期初建账已经完成，不能修改期初！")});
    EXPECT_EQ(lots("WW001"), QString());
}

TEST_F(OpeningStockBill, CellsTypedIntoAndWaresPickedTwice)
{
    F* f = open();
    ASSERT_TRUE(f);
    type(f, 1, "A", "WW001", {QStringLiteral("3"), QStringLiteral("2"), QString()});
    // The figure cells are not typed into; the code and name cells are.
    for (int col : {cArea, cCosting, cQuantity, cAmount, cCode, cName}) {
        f->GotoCell(col, 1);
        EXPECT_EQ(f->MainGrid->ReadOnly(), CellReadOnly(col)) << col;
    }
    // Text typed into the code cell only filters: leaving the cell gives the code back.
    f->GotoCell(cCode, 1);
    f->MainGrid->SetCellByColID(cCode, 1, QStringLiteral("zz"));
    f->GotoCell(cName, 1);
    EXPECT_EQ(f->Cell(cCode, 1), QStringLiteral("A"));
    // A picked in row 2 is found in row 1: row 2 is cleared, row 1 keeps its figures.
    f->GotoCell(cCode, 2);
    f->MainGrid->SetCellByColID(cCode, 2, QStringLiteral("A"));
    picks.push_back(QStringLiteral("WW001"));
    f->GridEnter();
    picks.clear();
    EXPECT_EQ(f->CurrentRow(), 1);
    EXPECT_EQ(f->CurrentCol(), cQuantity);
    EXPECT_EQ(f->Cell(cQuantity, 1), RoundToKindStr(1, 3));
    EXPECT_EQ(f->Cell(cAmount, 1), RoundToKindStr(3, 6));
    EXPECT_EQ(f->Cell(cCode, 2), QString());
    EXPECT_TRUE(f->Rows[2].WareID.isEmpty());
    // A cancelled box changes nothing.
    boxes.push_back({QString(), QString(), QString(), 3, false});
    f->GotoCell(cQuantity, 1);
    f->EditRowValues();
    EXPECT_EQ(f->Cell(cAmount, 1), RoundToKindStr(3, 6));
    // The batch button on a weighted-average ware says why not.
    asked.clear();
    f->OpenRowBatches();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("成本算法为加权平均法的商品不能选择批次！")});
}

TEST_F(OpeningStockBill, EnterOnTheLastRowGrowsTheGridAndItsRowBlock)
{
    F* f = open();
    ASSERT_TRUE(f);
    const int rows = f->MainGrid->RowCount();
    ASSERT_EQ(int(f->Rows.size()), rows);
    const int last = rows - 1;
    type(f, last, "A", "WW001", {QStringLiteral("1"), QStringLiteral("4"), QString()});
    EXPECT_EQ(f->MainGrid->RowCount(), rows + 1);
    EXPECT_EQ(int(f->Rows.size()), rows + 1) << "the row block grows with the grid";
    EXPECT_EQ(f->CurrentRow(), rows);
    EXPECT_EQ(f->CurrentCol(), cCode);
    // The grown row takes a ware and stores it.
    type(f, rows, "C", "WW003", {QStringLiteral("2"), QStringLiteral("3"), QString()});
    EXPECT_EQ(int(f->Rows.size()), f->MainGrid->RowCount());
    f->tbSaveClick();
    EXPECT_EQ(lots("WW001"), QStringLiteral("KK001,,1.0,4.0"));
    EXPECT_EQ(lots("WW003"), QStringLiteral("KK001,,2.0,6.0"));
    QPointer<F> g = f;
    f->close();
    settle();
    EXPECT_TRUE(g.isNull());
}

TEST_F(OpeningStockBill, CancellingTheFirstStoreLeavesNoForm)
{
    picks.push_back(QString());
    EXPECT_EQ(ShowOpeningStockBill(QLatin1Char('P'), GetCompanyID(), {}, m_session->Main()), nullptr);
    QApplication::processEvents();
    for (QWidget* w : QApplication::allWidgets())
        EXPECT_FALSE(qobject_cast<F*>(w));
}

TEST_F(OpeningStockBill, StockBoxFiguresUnitsAndChecks)
{
    // Figures loaded, recalculated and refused through the box's own edits.
    {
        TfrmEditCustomerPriceModify b(QLatin1Char('P'));
        b.WareID = QStringLiteral("WW001");
        b.Load(0, 0, 0, 0, 0);
        EXPECT_FALSE(b.Edit6->isVisibleTo(&b)) << "no reference quantities (item 24 off)";
        EXPECT_TRUE(b.bbUnitGrid->isVisibleTo(&b));
        EXPECT_FALSE(b.Edit3->isReadOnly());
        b.Edit3->setText(QStringLiteral("10"));
        b.Edit4->setText(QStringLiteral("2"));
        b.Edit5->clear();
        b.Edit3Exit();
        EXPECT_EQ(b.Edit5->text(), RoundToKindStr(3, 20));
        // 10 boxes of 12 at 60 a box: 120 pieces at 5.
        seam::queueAnswer(QVariantMap{{QStringLiteral("0,3"), QString()}, {QStringLiteral("1,3"), QStringLiteral("10")},
                                      {QStringLiteral("1,4"), QStringLiteral("60")}});
        seam::onAsk({});
        b.bbUnitGridClick();
        seam::onAsk([this](const seam::ModalRequest& r) { answer(r); });
        EXPECT_EQ(b.Edit3->text(), RoundToKindStr(1, 120));
        EXPECT_EQ(b.Edit4->text(), RoundToKindStr(2, 5));
        EXPECT_EQ(b.Edit5->text(), RoundToKindStr(3, 600));
        double v[5] = {};
        EXPECT_TRUE(b.CheckInput());
        b.Values(v[0], v[1], v[2], v[3], v[4]);
        EXPECT_DOUBLE_EQ(v[0], 120);
        EXPECT_DOUBLE_EQ(v[3], 600);
        // The mend: a quantity of 0 with an amount is refused in the box.
        b.Edit3->setText(QStringLiteral("0"));
        b.Edit4->clear();
        b.Edit5->setText(QStringLiteral("50"));
        b.Edit5Exit();
        EXPECT_EQ(b.Edit4->text(), RoundToKindStr(2, 50));
        asked.clear();
        EXPECT_FALSE(b.CheckInput());
        EXPECT_EQ(messages(), QStringList{QString::fromUtf8(kRowInvalid)});
    }
    // A strict-serial ware: the quantity is not typed, its serial numbers give it.
    {
        SysConfigCache[24] = true;
        TfrmEditCustomerPriceModify b(QLatin1Char('P'));
        b.StrictSerial = true;
        b.Load(0, 0, 0, 0, 0);
        EXPECT_TRUE(b.Edit6->isVisibleTo(&b));
        EXPECT_TRUE(b.Edit3->isReadOnly());
        EXPECT_FALSE(b.bbUnitGrid->isVisibleTo(&b));
        SysConfigCache[24] = false;
    }
    // Mode 'B': the partner's opening balances.
    {
        TfrmEditCustomerPriceModify b(QLatin1Char('B'));
        b.Load(100, 0, 0, 0, 0);
        EXPECT_EQ(b.windowTitle(), QStringLiteral("期初应收应付录入"));
        EXPECT_TRUE(b.RPInfo_Panel->isVisibleTo(&b));
        EXPECT_FALSE(b.WareInfo_Panel->isVisibleTo(&b));
        b.Edit8->setText(QStringLiteral("50"));
        asked.clear();
        EXPECT_FALSE(b.CheckInput());
        EXPECT_EQ(messages(), QStringList{QStringLiteral("[应收款]和[应付款]不能同时为非零值!")});
    }
}

// The keyboard as a user types a row: a code typed into the cell, Enter picks, Enter opens the box,
// Enter after the amount goes to the next row; Esc closes.
TEST_F(OpeningStockBill, ARowTypedFromTheKeyboard)
{
    QPointer<F> f = open();
    ASSERT_TRUE(f);
    f->GotoCell(cCode, 1);
    f->MainGrid->setFocus();
    auto key = [&](int k, const QString& text = QString()) {
        QWidget* target = QApplication::focusWidget();
        if (!target || (target != f->MainGrid && !f->MainGrid->isAncestorOf(target)))
            target = f->MainGrid;
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QApplication::processEvents();
    };
    key(Qt::Key_C, QStringLiteral("C"));
    picks.push_back(QStringLiteral("WW003"));
    key(Qt::Key_Return);
    picks.clear();
    EXPECT_EQ(f->Cell(cName, 1), QStringLiteral("商品C"));
    EXPECT_EQ(f->CurrentCol(), cQuantity);
    boxes.push_back({QStringLiteral("4"), QStringLiteral("2.5"), QString()});
    key(Qt::Key_Return);
    EXPECT_EQ(f->Cell(cAmount, 1), RoundToKindStr(3, 10));
    EXPECT_EQ(f->CurrentRow(), 2);
    EXPECT_EQ(f->CurrentCol(), cCode);
    f->Saved = true;
    key(Qt::Key_Escape);
    settle();
    EXPECT_TRUE(f.isNull());
}

// The opening stock list from its menu item: every store's figures, a row edit that first asks
// for a store, the stored row shown after the refresh, the bill-style entry from "单据方式" with
// the list refreshed when it closes, and the list once the books are opened.
TEST_F(OpeningStockBill, TheListFromTheMenuLeadsToEveryEntry)
{
    ASSERT_EQ(storeRow("WW001", "KK001", 120, 600), 0);
    ASSERT_EQ(storeRow("WW003", "KK002", 10, 30), 0);
    RunEntryProc(QStringLiteral("ShowStockWareInit"), {407, 1}, QStringLiteral("期初库存商品"));
    settle();
    QPointer<TfrmQueryStockWareInit> list;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* q = qobject_cast<TfrmQueryStockWareInit*>(w))
            list = q;
    ASSERT_TRUE(list);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(list->parentWidget())) << "a child window of the main window";
    auto rowOf = [&](const char* code) {
        for (int r = 1; r < list->MainGrid->RowCount(); ++r)
            if (list->MainGrid->GetCellByColID(TfrmQueryStockWareInit::cCode, r) == QLatin1String(code))
                return r;
        return -1;
    };
    auto figures = [&](const char* code) {
        const int r = rowOf(code);
        return r < 0 ? QString()
                     : list->MainGrid->GetCellByColID(TfrmQueryStockWareInit::cQuantity, r) + QLatin1Char('/')
                           + list->MainGrid->GetCellByColID(TfrmQueryStockWareInit::cAmount, r);
    };
    EXPECT_EQ(list->StoreID, QStringLiteral("%"));
    EXPECT_EQ(figures("A"), RoundToKindStr(1, 120) + QLatin1Char('/') + RoundToKindStr(3, 600));
    EXPECT_EQ(figures("C"), RoundToKindStr(1, 10) + QLatin1Char('/') + RoundToKindStr(3, 30));
    EXPECT_FALSE(list->tbEdit->isEnabled()) << "all stores: no row edit";
    EXPECT_TRUE(list->tbBillMode->isEnabled());
    shot(QStringLiteral("list_all_stores"));
    // A row edit over all stores asks for a store first.
    list->MainGrid->SetRow(rowOf("A"));
    asked.clear();
    picks.push_back(QStringLiteral("KK001"));
    list->OpenDetail();
    settle();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("现在为所有仓库合计值, 请先选择某一仓库!")});
    EXPECT_EQ(list->StoreID, QStringLiteral("KK001"));
    EXPECT_TRUE(list->tbEdit->isEnabled());
    EXPECT_EQ(figures("C"), RoundToKindStr(1, 0) + QLatin1Char('/') + RoundToKindStr(3, 0));
    // The row edit stores A at 100 x 5.
    list->MainGrid->SetRow(rowOf("A"));
    boxes.push_back({QStringLiteral("100"), QStringLiteral("5"), QString()});
    list->OpenDetail();
    settle();
    EXPECT_EQ(boxShown.value(boxShown.size() - 1), RoundToKindStr(1, 120) + QLatin1Char('/') + RoundToKindStr(3, 600));
    EXPECT_EQ(lots("WW001"), QStringLiteral("KK001,,100.0,500.0"));
    EXPECT_EQ(figures("A"), RoundToKindStr(1, 100) + QLatin1Char('/') + RoundToKindStr(3, 500));
    // "单据方式": C typed in the bill-style entry; closing it refreshes the list.
    picks.push_back(QStringLiteral("KK001"));
    list->tbBillMode->trigger();
    settle();
    F* bill = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* b = qobject_cast<F*>(w))
            bill = b;
    ASSERT_TRUE(bill);
    type(bill, 1, "C", "WW003", {QStringLiteral("6"), QStringLiteral("4"), QString()});
    shot(QStringLiteral("bill_beside_list"));
    replies.push_back(QStringLiteral("myok"));
    bill->close();
    settle();
    EXPECT_EQ(lots("WW003"), QStringLiteral("KK001,,6.0,24.0;KK002,,10.0,30.0"));
    EXPECT_EQ(figures("C"), RoundToKindStr(1, 6) + QLatin1Char('/') + RoundToKindStr(3, 24));
    shot(QStringLiteral("list_after_bill"));
    // Books opened after the list was: the row edit is refused and the entries are switched off.
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'"));
    list->MainGrid->SetRow(rowOf("A"));
    asked.clear();
    list->OpenDetail();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("系统期初建账已经完成，不能再修改期初了！")});
    EXPECT_FALSE(list->tbEdit->isEnabled());
    EXPECT_FALSE(list->tbBillMode->isEnabled());
    EXPECT_FALSE(list->tbAdd->isEnabled());
}

// The sheet import from the list beside the voucher, from .xls into store K and, once those rows
// are removed again, from .xlsx into store 2: A by barcode (120 at 5), B's lots 3 x 7 and 4 x 8 with their batch texts, S with three
// serials at 100; an unknown ware and a row of quantity 0 skipped and listed. Every row or none: a
// serial already in stock, a class ware in row 40, a file without "Sheet1" and a truncated file
// leave nothing stored. A's row imported again leaves it at 600; the stock goods' opening is 953.
// The books opened through 开账 hold exactly these lots; the lists then refuse the import.
TEST_F(OpeningStockBill, TheSheetImportStoresEveryRowOrNone)
{
    const QString dir = qEnvironmentVariable("MERX_SOURCE_DIR") + QStringLiteral("/testkit/fixtures/sheets/");
    server.sql(QStringLiteral("UPDATE AAAAAFT SET BarCode = '690000000101' WHERE SelfID = 'WW001';"
                              "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName, CostingMode, UnitName0, StrictSerial) VALUES "
                              "('WW004', '00000', 0, 'S', '商品S', 0, '台', 1), ('WW100', '00000', 1, 'K', '类K', 0, '', 0)"));
    TfrmQueryStockWareInit* list = openList();
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->tbAdd->isEnabled()) << "all stores: no import";
    asked.clear();
    list->tbImportClick();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("必须先选择仓库再执行导入操作！")});

    // S already has serial S2 in store 2: the sheet's row 7 is refused and nothing is stored.
    TOpeningStockRow taken;
    taken.WareID = QStringLiteral("WW004");
    taken.StoreID = QStringLiteral("KK002");
    taken.Quantity = 1;
    taken.Price = taken.Amount = 100;
    taken.SerialText = QStringLiteral("S2\r\r");
    ASSERT_EQ(SaveOpeningStockRow(GetCompanyID(), taken), 0);
    picks.push_back(QStringLiteral("KK001"));
    list->tbStockClick();
    settle();
    ASSERT_TRUE(list->tbAdd->isEnabled());
    const QString clean = openingState();
    EXPECT_EQ(importFile(list, dir + QStringLiteral("opening.xls")),
              QStringList{QStringLiteral("第7行：商品[S|]库存中已存在相同序列号！\r\n没有导入任何行。")});
    EXPECT_EQ(openingState(), clean);
    taken.Quantity = taken.Amount = 0;
    taken.SerialText.clear();
    ASSERT_EQ(SaveOpeningStockRow(GetCompanyID(), taken), 0);

    const QString summary = QStringLiteral("导入完成：存入4行，跳过2行。\r\n第5行：商品[NOPE|没有的商品]：找不到商品\r\n第6行：商品[C|]：库存数量不大于零");
    const struct
    {
        const char *ext, *store;
    } sets[] = {{"xls", "KK001"}, {"xlsx", "KK002"}};
    for (const auto& set : sets) {
        SCOPED_TRACE(set.ext);
        const QString store = QString::fromLatin1(set.store);
        if (store != list->StoreID) {
            // The second set starts empty: the first set's rows removed, B's lots by its batch list's clearing.
            for (const char* ware : {"WW001", "WW004"}) {
                TOpeningStockRow none;
                none.WareID = QString::fromLatin1(ware);
                none.StoreID = list->StoreID;
                ASSERT_EQ(SaveOpeningStockRow(GetCompanyID(), none), 0);
            }
            QVariant cleared = -9;
            ASSERT_TRUE(DataModule1->TryCall(disp::OpenStockBatches, GetOperatorID(), GetCompanyID(), QStringLiteral("W"),
                                             QStringLiteral("AAAAAFB"), QStringLiteral("WW002"), QString(), list->StoreID, QString(),
                                             QString(), Var(cleared)));
            ASSERT_EQ(cleared.toInt(), 0);
            ASSERT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFB")).toInt(), 0);
            ASSERT_EQ(server.scalar(QStringLiteral("SELECT SumTo00 FROM AAAAAAC WHERE SelfID = '0000100001'")).toDouble(), 0);
            picks.push_back(store);
            list->tbStockClick();
            settle();
        }
        EXPECT_EQ(importFile(list, dir + QStringLiteral("opening.") + QLatin1String(set.ext)), QStringList{summary});
        auto lotsIn = [&](const char* ware) {
            return server.scalar(QStringLiteral("SELECT group_concat(x, ';') FROM (SELECT Quantity || 'x' || Price || '=' || SumTo || ',' || "
                                                "BlockNumber || ',' || ProduceDate || ',' || SupplierID AS x FROM AAAAAFB WHERE WareID = ? AND "
                                                "StockID = ? ORDER BY IndexID)"),
                                 {QString::fromLatin1(ware), store})
                .toString();
        };
        EXPECT_EQ(lotsIn("WW001"), QStringLiteral("120.0x5.0=600.0,,,"));
        EXPECT_EQ(lotsIn("WW002"), QStringLiteral("3.0x7.0=21.0,P1,2024-01-02,甲供应商;4.0x8.0=32.0,P2,,"));
        EXPECT_EQ(lotsIn("WW004"), QStringLiteral("3.0x100.0=300.0,,,"));
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(SerialNo || '/' || Memo, ';') FROM (SELECT SerialNo, Memo FROM AAAAAEX "
                                               "WHERE StockID = ? ORDER BY SerialNo)"),
                                {store})
                      .toString(),
                  QStringLiteral("S1/;S2/;S3/"));
        // The list shows what was stored.
        EXPECT_EQ(figuresOf(list, "A"), figures(120, 600));
        EXPECT_EQ(figuresOf(list, "B"), figures(7, 53));
        EXPECT_EQ(figuresOf(list, "S"), figures(3, 300));
        shot(QStringLiteral("import_") + QLatin1String(set.ext));
        // A's row alone, by its amount, imported again: A stays at 600.
        EXPECT_EQ(importFile(list, dir + QStringLiteral("openinga.") + QLatin1String(set.ext)),
                  QStringList{QStringLiteral("导入完成：存入1行，跳过0行。")});
        EXPECT_EQ(lotsIn("WW001"), QStringLiteral("120.0x5.0=600.0,,,"));
    }
    const double stockGoods = 953;
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT SumTo00 FROM AAAAAAC WHERE SelfID = '0000100001'")).toDouble(), stockGoods);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT SUM(SumTo) FROM AAAAAFB")).toDouble(), stockGoods);

    // Bad sheets store nothing and say why, naming the row or the file.
    QTemporaryDir tmp;
    const QString cut = tmp.filePath(QStringLiteral("cut.xlsx"));
    {
        QFile whole(dir + QStringLiteral("opening.xlsx")), part(cut);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && part.open(QIODevice::WriteOnly));
        part.write(whole.readAll().left(int(whole.size() / 2)));
    }
    const QString before = openingState();
    EXPECT_EQ(importFile(list, dir + QStringLiteral("openingclass.xls")),
              QStringList{QStringLiteral("第40行：商品[K|类K]是父类商品,不能导入期初！\r\n没有导入任何行。")});
    QStringList said = importFile(list, dir + QStringLiteral("nosheet.xlsx"));
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("无法导入文件“nosheet.xlsx”"))) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("Sheet1"))) << said[0].toStdString();
    said = importFile(list, cut);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("无法导入文件“cut.xlsx”"))) << said[0].toStdString();
    EXPECT_EQ(openingState(), before);
    // Cancelling the question or the file imports nothing and says nothing more.
    replies = {QStringLiteral("mycancel")};
    asked.clear();
    list->tbAdd->trigger();
    EXPECT_EQ(messages().size(), 1) << "the question only";
    EXPECT_EQ(openingState(), before);

    // 开账: the capital question is answered Yes; the current stock is the opening stock, lot for lot.
    replies = {QStringLiteral("myok"), QStringLiteral("myok")};
    RunEntryProc(QStringLiteral("ShowInitOver"), {}, QString());
    settle();
    replies.clear();
    ASSERT_FALSE(IsBeforeOpening());
    const char* lotColumns = "CompanyID || ',' || WareID || ',' || StockID || ',' || Quantity || ',' || Price || ',' || SumTo || ',' || BlockNumber";
    EXPECT_EQ(opened("AAAAAEY", lotColumns), opened("AAAAAFB", lotColumns));
    EXPECT_EQ(opened("AAAAAEW", "SerialNo || ',' || StockID || ',' || IndexID"), opened("AAAAAEX", "SerialNo || ',' || StockID || ',' || IndexID"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT SumTo FROM AAAAAAC WHERE SelfID = '0000100001'")).toDouble(), stockGoods);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT SUM(SumTo) FROM AAAAAEY")).toDouble(), stockGoods);
    EXPECT_EQ(testkit::BrokenInvariants(server), QStringList());
    // A strict-serial ware's serials are its stock, store for store.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM AAAAAEW WHERE WareID = 'WW004') || '/' || (SELECT SUM(Quantity) "
                                           "FROM AAAAAEY WHERE WareID = 'WW004')"))
                  .toString(),
              QStringLiteral("3/3.0"));
    // The list opened before: the import is refused by the server; one opened now offers no entry.
    EXPECT_EQ(importFile(list, dir + QStringLiteral("openinga.xls")), QStringList{QStringLiteral("期初建账已经完成，不能修改期初！")});
    list->close();
    settle();
    TfrmQueryStockWareInit* after = openList();
    ASSERT_TRUE(after);
    picks.push_back(QStringLiteral("KK002"));
    after->tbStockClick();
    settle();
    EXPECT_FALSE(after->tbAdd->isEnabled());
    EXPECT_FALSE(after->tbEdit->isEnabled());
    EXPECT_FALSE(after->tbBillMode->isEnabled());
    EXPECT_EQ(figuresOf(after, "A"), figures(120, 600)) << "the figures are still shown";
    TOpeningStockRow late;
    late.WareID = QStringLiteral("WW001");
    late.StoreID = QStringLiteral("KK002");
    late.Quantity = 1;
    late.Price = late.Amount = 5;
    EXPECT_EQ(SaveOpeningStockRow(GetCompanyID(), late), -100);
}

// The list by store, position and class: C's lots at positions PP001 and PP002 of store K, a ware under
// class K; the class row sums its wares; a position shows its own lots; all stores sum the stores.
TEST_F(OpeningStockBill, TheListByStorePositionAndClass)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName, CostingMode, UnitName0) VALUES "
                              "('WW100', '00000', 2, 'K', '类K', 0, ''), ('WW10000001', 'WW100', 0, 'K1', '商品K1', 0, '个'), "
                              "('WW10000002', 'WW100', 0, 'K2', '商品K2', 0, '个')"));
    const struct
    {
        const char *ware, *store, *position;
        double qty, amount;
    } rows[] = {{"WW003", "KK001", "PP001", 10, 30}, {"WW003", "KK001", "PP002", 5, 15}, {"WW003", "KK002", "", 1, 3},
                {"WW10000001", "KK001", "PP001", 2, 20}, {"WW10000002", "KK002", "", 4, 8}};
    for (const auto& r : rows) {
        TOpeningStockRow o;
        o.WareID = QString::fromLatin1(r.ware);
        o.StoreID = QString::fromLatin1(r.store);
        o.PositionID = QString::fromLatin1(r.position);
        o.Quantity = r.qty;
        o.Amount = r.amount;
        o.Price = r.amount / r.qty;
        ASSERT_EQ(SaveOpeningStockRow(GetCompanyID(), o), 0) << r.ware << r.position;
    }
    TfrmQueryStockWareInit* list = openList();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->TreeMode) << "the class tree at first";
    EXPECT_EQ(figuresOf(list, "C"), figures(16, 48)) << "every store";
    EXPECT_EQ(figuresOf(list, "K"), figures(6, 28)) << "the class sums its wares";
    picks.push_back(QStringLiteral("KK001"));
    list->tbStockClick();
    settle();
    EXPECT_EQ(figuresOf(list, "C"), figures(15, 45));
    EXPECT_EQ(figuresOf(list, "K"), figures(2, 20));
    shot(QStringLiteral("list_store_tree"));
    const struct
    {
        const char* position;
        QString c, k;
    } positions[] = {{"PP001", figures(10, 30), figures(2, 20)}, {"PP002", figures(5, 15), figures(0, 0)}, {"%", figures(15, 45), figures(2, 20)}};
    for (const auto& p : positions) {
        list->PositionID = QString::fromLatin1(p.position);
        list->PostRefresh();
        settle();
        EXPECT_EQ(figuresOf(list, "C"), p.c) << p.position;
        EXPECT_EQ(figuresOf(list, "K"), p.k) << p.position;
    }
    // A's row edited at position PP001 (120 at 5) is stored there, and only there.
    list->PositionID = QStringLiteral("PP001");
    list->PostRefresh();
    settle();
    for (int r = 1; r < list->MainGrid->RowCount(); ++r)
        if (list->MainGrid->GetCellByColID(TfrmQueryStockWareInit::cCode, r) == QLatin1String("A"))
            list->MainGrid->SetRow(r);
    boxes.push_back({QStringLiteral("120"), QStringLiteral("5"), QString()});
    list->OpenDetail();
    settle();
    EXPECT_EQ(lots("WW001"), QStringLiteral("KK001,PP001,120.0,600.0"));
    EXPECT_EQ(figuresOf(list, "A"), figures(120, 600));
    list->PositionID = QStringLiteral("PP002");
    list->PostRefresh();
    settle();
    EXPECT_EQ(figuresOf(list, "A"), figures(0, 0));
    list->PositionID = QStringLiteral("%");
    list->PostRefresh();
    settle();
    // The list mode shows the wares of every class, no class rows.
    list->tbList->trigger();
    settle();
    EXPECT_FALSE(list->TreeMode);
    EXPECT_EQ(figuresOf(list, "K1"), figures(2, 20));
    EXPECT_EQ(figuresOf(list, "K2"), figures(0, 0));
    EXPECT_EQ(figuresOf(list, "K"), QString());
    shot(QStringLiteral("list_store_list"));
}

// The price tracking box ('C') and the opening amount box: prices shown and kept as prices,
// discounts as discounts, amounts as amounts (never as quantities); the range, discount and sign
// checks keep the box open with their words; Enter in the unit takes a direct match; Enter in the
// last discount confirms.
TEST_F(OpeningStockBill, PriceTrackingAndAmountBoxes)
{
    const QString tooLarge = QStringLiteral("输入的数据太大, 超出系统允许范围!"), discount = QString::fromUtf8(kDiscountOutOfRange);
    QString shownC;
    struct CCase
    {
        const char *buy, *sale, *buyDiscount, *saleDiscount;
        QString said;
    } const cCases[] = {
        {"8.456", "15.555", "9.5", "0.95", QString()},
        {"8", "15", "10", "1", discount},
        {"8", "15", "0", "1", discount},
        {"8", "15", "1", "-2", discount},
        {"-1", "15", "1", "1", QStringLiteral("[期初数量]和[成本单价]不能为负数!")},
        {"100000000", "1", "1", "1", tooLarge},
        {"99999999", "999", "1", "1", QStringLiteral("运算结果太大, 超出系统允许范围!")},
    };
    for (const CCase& c : cCases) {
        fill = [&](QObject* o) {
            auto* d = qobject_cast<TfrmEditIniStockWare*>(o);
            if (!d)
                return false;
            shownC = QStringList{d->MaskEdit1->text(), d->MaskEdit2->text(), d->MaskEdit3->text(), d->MaskEdit4->text(), d->edtUnit->text()}
                         .join(QLatin1Char('|'));
            d->MaskEdit1->setText(QString::fromLatin1(c.buy));
            d->MaskEdit2->setText(QString::fromLatin1(c.sale));
            d->MaskEdit3->setText(QString::fromLatin1(c.buyDiscount));
            d->MaskEdit4->setText(QString::fromLatin1(c.saleDiscount));
            return true;
        };
        QString unit = QStringLiteral("U2");
        double buy = 8.125, sale = 15.5, buyDiscount = 0.95, saleDiscount = 1;
        asked.clear();
        const bool ok = InputIniStockWare(QLatin1Char('C'), unit, buy, sale, buyDiscount, saleDiscount);
        EXPECT_EQ(shownC, QStringList({RoundToKindStr(2, 8.125), RoundToKindStr(2, 15.5), RoundToKindStr(4, 0.95), RoundToKindStr(4, 1),
                                       QStringLiteral("箱")})
                              .join(QLatin1Char('|')));
        EXPECT_EQ(ok, c.said.isEmpty()) << c.buy;
        EXPECT_EQ(messages(), c.said.isEmpty() ? QStringList() : QStringList{c.said}) << c.buy;
        if (ok) {
            EXPECT_DOUBLE_EQ(buy, RoundToKind(2, 8.456)) << "a price keeps a price's decimals";
            EXPECT_DOUBLE_EQ(sale, RoundToKind(2, 15.555));
            EXPECT_DOUBLE_EQ(buyDiscount, 9.5);
            EXPECT_DOUBLE_EQ(saleDiscount, 0.95);
            EXPECT_EQ(unit, QStringLiteral("U2"));
        }
    }
    // Enter in the unit takes the unit named there; Enter in the last discount confirms.
    {
        TfrmEditIniStockWare d(QLatin1Char('C'));
        d.Load(QString(), 1, 2, 1, 1);
        EXPECT_TRUE(d.edtUnit->text().isEmpty());
        d.edtUnit->setText(QStringLiteral("箱"));
        QTest::keyClick(d.edtUnit, Qt::Key_Return);
        EXPECT_EQ(d.UnitID, QStringLiteral("U2"));
        if (qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
            d.grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("openingbill_box_c.png")));
        QTest::keyClick(d.MaskEdit4, Qt::Key_Return);
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
    }

    // The amount box: 12.34 stays 12.34; the range keeps the box open.
    struct ACase
    {
        const char* typed;
        bool ok;
        double amount;
    } const aCases[] = {{"12.34", true, 12.34}, {"-5000.5", true, -5000.5}, {"99999999.99", true, 99999999.99},
                        {"100000000", false, 0}, {"-99999999.999", false, 0}};
    for (const ACase& c : aCases) {
        QString shown;
        fill = [&](QObject* o) {
            auto* d = qobject_cast<TfrmEditAccountIniQuantity*>(o);
            if (!d)
                return false;
            shown = d->windowTitle() + QLatin1Char('|') + d->SumTo_Edit->text();
            d->SumTo_Edit->setText(QString::fromLatin1(c.typed));
            return true;
        };
        double amount = 12.34;
        asked.clear();
        EXPECT_EQ(InputOpeningAmount(QLatin1Char('B'), amount), c.ok) << c.typed;
        EXPECT_EQ(shown, QStringLiteral("输  入|") + RoundToKindStr(3, 12.34));
        EXPECT_EQ(shown.section(QLatin1Char('|'), 1), QStringLiteral("12.34")) << "an amount is no quantity";
        EXPECT_DOUBLE_EQ(amount, c.ok ? c.amount : 12.34) << c.typed;
        EXPECT_EQ(messages(), c.ok ? QStringList() : QStringList{tooLarge}) << c.typed;
    }
    fill = [](QObject*) { return false; };
    double amount = 7;
    EXPECT_FALSE(InputOpeningAmount(QLatin1Char('B'), amount));
    EXPECT_EQ(amount, 7) << "cancelled";
    // Enter in the amount moves to 确定 rather than pressing it.
    TfrmEditAccountIniQuantity box(QLatin1Char('B'));
    box.Load(3);
    if (qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
        box.grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("openingbill_box_amount.png")));
    QTest::keyClick(box.SumTo_Edit, Qt::Key_Return);
    EXPECT_EQ(box.result(), int(QDialog::Rejected)) << "still open";
    fill = nullptr;
}

// The list's refusals: the batch list over all stores, of a weighted-average ware and of a class;
// Enter on a batch-costed ware opens its batch list (read-only once the books are opened), never
// the quantity box; a clerk without right 529 sees no cost price or value.
TEST_F(OpeningStockBill, TheListsRefusalsAndMasks)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName, CostingMode, UnitName0) VALUES "
                              "('WW100', '00000', 1, 'K', '类K', 0, ''), ('WW10000001', 'WW100', 0, 'K1', '商品K1', 0, '个')"));
    ASSERT_EQ(storeRow("WW001", "KK001", 120, 600), 0);
    QStringList batchCalls;
    const auto saved = SelectWareStockBlockProc;
    SelectWareStockBlockProc = [&](const QString& ware, const QString& store, const QString&, const QString&, int costing, QChar mode,
                                   QChar kind, const QString&, TStockBlockRecord&) {
        batchCalls << QStringLiteral("%1,%2,%3,%4%5").arg(ware, store).arg(costing).arg(mode).arg(kind);
    };
    TfrmQueryStockWareInit* list = openList();
    ASSERT_TRUE(list);
    auto select = [&](const char* code) {
        for (int r = 1; r < list->MainGrid->RowCount(); ++r)
            if (list->MainGrid->GetCellByColID(TfrmQueryStockWareInit::cCode, r) == QLatin1String(code)) {
                list->MainGrid->SetRow(r);
                return true;
            }
        return false;
    };
    struct Case
    {
        const char* what;
        const char* store;   // chosen before the step; empty: as it is
        const char* code;
        bool enter;          // Enter (the row edit) rather than 批次详情
        QStringList said;
        QString batchCall;   // what the batch list was opened with
    } const cases[] = {
        {"batches over all stores", "", "B", false, {QStringLiteral("当查看批次详情时，必须选择一个仓库！")}, QString()},
        {"batches of a weighted-average ware", "KK001", "A", false, {QStringLiteral("该商品成本算法是加权平均法，不能查看批次！")}, QString()},
        {"batches of a class", "", "K", false, {QStringLiteral("不能查看某类商品的批次详情！")}, QString()},
        {"Enter on a batch-costed ware", "", "B", true, {}, QStringLiteral("WW002,KK001,1,WI")},
        {"批次详情 of a batch-costed ware", "", "B", false, {}, QStringLiteral("WW002,KK001,1,WI")},
    };
    for (const Case& c : cases) {
        if (*c.store) {
            picks.push_back(QString::fromLatin1(c.store));
            list->tbStockClick();
            settle();
        }
        ASSERT_TRUE(select(c.code)) << c.what;
        asked.clear();
        batchCalls.clear();
        boxShown.clear();
        if (c.enter)
            list->OpenDetail();
        else
            list->tbJobClick();
        settle();
        EXPECT_EQ(messages(), c.said) << c.what;
        EXPECT_EQ(batchCalls, c.batchCall.isEmpty() ? QStringList() : QStringList{c.batchCall}) << c.what;
        EXPECT_TRUE(boxShown.isEmpty()) << c.what << ": no quantity box";
    }
    // Once the books are opened the batch list opens read-only.
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'"));
    ASSERT_TRUE(select("B"));
    batchCalls.clear();
    list->OpenDetail();
    settle();
    EXPECT_EQ(batchCalls, QStringList{QStringLiteral("WW002,KK001,1,RI")});
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'"));
    SelectWareStockBlockProc = saved;
    list->close();
    settle();

    // A clerk holding the opening stock's rights but not the cost right (529).
    server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00001', '00000', '王五');"
                              "INSERT OR REPLACE INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '%1')")
                   .arg(testkit::rightsHolding({{407, 1}, {407, 2}, {586, 1}})));
    testkit::OperatorRights clerk({{407, 1}, {407, 2}, {586, 1}});
    TfrmQueryStockWareInit* masked = openList();
    ASSERT_TRUE(masked);
    using L = TfrmQueryStockWareInit;
    int row = -1;
    for (int r = 1; r < masked->MainGrid->RowCount(); ++r)
        if (masked->MainGrid->GetCellByColID(L::cCode, r) == QLatin1String("A"))
            row = r;
    ASSERT_GT(row, 0);
    EXPECT_EQ(masked->MainGrid->GetCellByColID(L::cQuantity, row), RoundToKindStr(1, 120)) << "the quantity is shown";
    // Masked as every list masks a hidden figure.
    EXPECT_EQ(masked->MainGrid->GetCellByColID(L::cPrice, row), QStringLiteral("..."));
    EXPECT_EQ(masked->MainGrid->GetCellByColID(L::cAmount, row), QStringLiteral("..."));
    EXPECT_FALSE(masked->MainGrid->GetCellByColID(L::cPrice, row).contains(QLatin1Char('5')));
    shot(QStringLiteral("list_without_cost_right"));
}
