// The bill form base on a real TarvoServer, through a small descendant: its components by name,
// caption and shortcut; the row block from "BillRowCount" (bad values give 50, no memory closes
// the window); a new bill numbered from the server's counter; a view-only window; Esc; the print
// gate; the label menus; the cost hint's server call; the bottom buttons of the edition's look; and
// screenshots of the form and the prompt.
#include "helper_session.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "helper_testbill.h"
#include "uBillMessageBox.h"
#include "uDataModule.h"
#include "uMessageForm.h"
#include "uLocalSettings.h"
#include "uLoginGlobals.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include "uSysConfig.h"
#include "uSysPublic_BillTypes.h"
#include "uMathPublic.h"
#include "uSysPublic_Lookups.h"
#include <QApplication>
#include <QKeyEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

class BaseBillForm : public BillSessionTest
{
protected:
    void SetUp() override
    {
        BillSessionTest::SetUp();
        LoginDateText = QStringLiteral("2024-03-05");
        LoginDate = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    }
    // Stored as the configuration dialog stores it, so that the session's next form reads it.
    void setting(const QString& name, const QString& value) { setSetting(name, value); }
};

} // namespace

TEST_F(BaseBillForm, ComponentsByNameCaptionAndShortcut)
{
    TfrmTestBill f;
    EXPECT_EQ(f.windowTitle(), QString());
    struct Item { const char* name; const char16_t* caption; QKeySequence key; };
    const Item items[] = {
        {"tbOpen", u"打开单据", QKeySequence(Qt::ALT | Qt::Key_O)},
        {"tbLastDraft", u"前一张草稿", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L)},
        {"tbDiscountCard", u"会员卡消费", QKeySequence(Qt::Key_F4)},
        {"tbCashBox", u"钱箱", QKeySequence(Qt::CTRL | Qt::Key_F11)},
        {"tbDraft", u"草稿", QKeySequence(Qt::ALT | Qt::Key_F)},
        {"tbSave", u"审核", QKeySequence(Qt::ALT | Qt::Key_S)},
        {"tbFind", u"查找", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F)},
        {"tbSetup", u"配置", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"tbHelp", u"帮助", QKeySequence(Qt::Key_F1)},
        {"tbPrint", u"打印", QKeySequence(Qt::Key_F12)},
        {"tbExit", u"退出", QKeySequence()},
    };
    for (const Item& i : items) {
        auto* a = f.findChild<TTBItem*>(QString::fromLatin1(i.name));
        ASSERT_NE(a, nullptr) << i.name;
        EXPECT_TRUE(a->text().startsWith(QString::fromUtf16(i.caption))) << i.name;
        EXPECT_EQ(a->shortcut(), i.key) << i.name;
    }
    EXPECT_EQ(f.tbDraft->Tag, 2);
    EXPECT_EQ(f.tbSave->Tag, 1);
    // Creation: voucher and source-bill items hidden, merging rows shown, no pictures.
    EXPECT_FALSE(f.tbVoucher->isVisible());
    EXPECT_FALSE(f.tbInputBill->isVisible());
    EXPECT_TRUE(f.tbUniteSameRow->isVisible());
    EXPECT_TRUE(f.bbVoucher->isHidden());
    EXPECT_TRUE(f.pnlBillPicture->isHidden());
    EXPECT_EQ(f.bbSave->text(), QStringLiteral("审核(&S)"));
    EXPECT_EQ(f.bbExit->text(), QStringLiteral("退出(&X)"));
    EXPECT_EQ(f.nMenuDeleteRow->text(), QStringLiteral("删除当前行　Delete"));
    EXPECT_EQ(f.ActionCostPrice->shortcut(), QKeySequence(Qt::Key_F6));
    EXPECT_EQ(f.pm_Bill_89->text(), QStringLiteral("库存序列号状况"));
    EXPECT_EQ(f.pm_Bill_57->text(), QStringLiteral("商品序列号查询"));
    EXPECT_EQ(f.edtOperatorName->text(), QStringLiteral("系统管理员"));
    // The pay grid, the audit levels and the pictures are made when first used, then there by
    // their names.
    EXPECT_EQ(f.findChild<QObject*>(QStringLiteral("MultiPayGrid")), nullptr);
    EXPECT_EQ(f.findChild<QObject*>(QStringLiteral("btnInput1")), nullptr);
    EXPECT_EQ(f.FindCashPayRow(), -1) << "a pay grid never made holds no row";
    EXPECT_EQ(f.pcBillPicture, nullptr);
    f.PayGrid();
    f.EnsureAuditPanel();
    f.EnsurePicturePanel();
    EXPECT_TRUE(f.PayGrid()->isHidden());
    EXPECT_EQ(f.PayGrid(), f.findChild<TStringExGrid*>(QStringLiteral("MultiPayGrid"))) << "made once";
    for (const char* n : {"pnlTop", "pnlTopBottom", "lblAuditingPic", "edtBillDateTime", "pnlPlusInfo", "pnlCardInfo",
                          "MultiPayGrid", "pnlCheckBottom", "btnInput1", "edtCheckInput5", "pcBillPicture", "imgBillImage5", "edtPageName",
                          "VchDataSet", "Timer1", "PopupMenu_MenuBranch", "ExcelQuery", "nMenuSourceBill"})
        EXPECT_NE(f.findChild<QObject*>(QString::fromLatin1(n)), nullptr) << n;
    EXPECT_EQ(f.CashPayRow, -1);
    EXPECT_EQ(f.NetPayRow, -1);
}

// The grid taking the focus is remembered as the input position; a closed dataset of the form
// forgets its parameters, filter and order.
TEST_F(BaseBillForm, GridEnterAndDataSetsClosed)
{
    TfrmTestBill f;
    f.ShowBill(112, 0, QLatin1Char('E'), QLatin1Char('B'));
    f.MainGrid->SetCellByColID(BillColName, 2, QStringLiteral("商品二"));
    f.MainGrid->SetRow(2);
    f.MainGrid->SetColByID(BillColName);
    ASSERT_TRUE(f.MainGrid->OnEnter);
    f.MainGrid->OnEnter();
    EXPECT_EQ(f.InputControl, f.MainGrid);
    EXPECT_EQ(f.CurRow, 2);
    EXPECT_EQ(f.CurCol, int(BillColName));
    EXPECT_EQ(f.OldCellText, QStringLiteral("商品二"));

    for (TClientDataSet* ds : {f.VchDataSet, f.QueryDataSet, f.SQLDataSet, f.ExcelQuery}) {
        SCOPED_TRACE(ds->objectName().toStdString());
        ds->AddFieldDef(QStringLiteral("A"), wire::FieldType::String, 10);
        ds->CreateDataSet();
        ds->AppendRecord({QStringLiteral("x")});
        ds->Params.ParamByName(QStringLiteral("p"));
        ds->SetIndexFieldNames(QStringLiteral("A"));
        ds->SetFilter(QStringLiteral("A = 'x'"));
        ds->SetFiltered(true);
        ds->Close();
        EXPECT_EQ(ds->Params.Count(), 0);
        EXPECT_TRUE(ds->IndexFieldNames().isEmpty());
        EXPECT_TRUE(ds->Filter().isEmpty());
        EXPECT_FALSE(ds->Filtered());
    }
}

TEST_F(BaseBillForm, RowBlockFromTheSetting)
{
    {
        TfrmTestBill f;   // no setting: 50
        EXPECT_EQ(f.RowCapacity, 51);
        EXPECT_EQ(f.MainGrid->RowCount(), 51);
        EXPECT_EQ(f.Rows.size(), 51u);
    }
    setting(QStringLiteral("BillRowCount"), QStringLiteral("80"));
    {
        TfrmTestBill f;
        EXPECT_EQ(f.MainGrid->RowCount(), 81);
        EXPECT_EQ(f.Rows.size(), 81u);
    }
    for (const char* bad : {"abc", "0", "-5"}) {
        setting(QStringLiteral("BillRowCount"), QString::fromLatin1(bad));
        TfrmTestBill f;
        EXPECT_EQ(f.MainGrid->RowCount(), 51) << bad;
    }
    // No memory for the block: the message, and the window closes.
    setting(QStringLiteral("BillRowCount"), QStringLiteral("1000000000"));
    QPointer<TfrmTestBill> f = new TfrmTestBill;
    EXPECT_TRUE(f->NoRowBlock);
    EXPECT_TRUE(f->Rows.empty());
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("系统内存不够，请再试。 ")});
    f->show();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
}

TEST_F(BaseBillForm, NewBillNumberedFromTheCounter)
{
    SysConfigCache[13] = true;
    clientSql(QStringLiteral("UPDATE AAAAABQ SET SNFormat = 'yyyymmdd[0000]' WHERE BillType = 112"));
    QString format;
    GetBillSNFormat(112, format);
    // Numbers that take effect when handed out: each new bill takes the next one.
    {
        TfrmTestBill a, b;
        a.ShowBill(112, 0, QLatin1Char('E'), QLatin1Char('B'));
        b.ShowBill(112, 0, QLatin1Char('E'), QLatin1Char('B'));
        EXPECT_EQ(a.edtBillNumber->text(), QStringLiteral("202403050001"));
        EXPECT_EQ(b.edtBillNumber->text(), QStringLiteral("202403050002"));
    }
    // Numbers that take effect at posting: the counter stays where it is.
    setting(QStringLiteral("BillNumberEffect"), QStringLiteral("1"));
    TfrmTestBill f;
    f.ShowBill(112, 0, QLatin1Char('E'), QLatin1Char('B'));
    EXPECT_EQ(f.BillNumberEffect, 1);
    QVariant counter;
    ASSERT_TRUE(DataModule1->TryCall(disp::GetNewBillNumber, QStringLiteral("00000"), QStringLiteral("00000"),
                                     f.BillNumberPrefix, 2, 112, QString(), QString(), Var(counter)));
    QString expect;
    FormatBillNo(counter.toInt(), format, expect, LoginDate);
    EXPECT_FALSE(f.edtBillNumber->text().isEmpty());
    EXPECT_EQ(f.edtBillNumber->text(), expect);
    EXPECT_TRUE(f.edtBillNumber->text().startsWith(QStringLiteral("20240305")));
    EXPECT_EQ(f.edtBillDate->text(), QStringLiteral("2024-03-05"));
    EXPECT_TRUE(f.Loaded);
    EXPECT_EQ(f.AttachFolder, QString());
    EXPECT_EQ(f.EditMode, QLatin1Char('E'));
    EXPECT_TRUE(f.nMenuDeleteRow->isEnabled());
    // Item 13 off: no number.
    SysConfigCache[13] = false;
    TfrmTestBill g;
    g.ShowBill(112, 0, QLatin1Char('E'), QLatin1Char('B'));
    EXPECT_EQ(g.edtBillNumber->text(), QString());
}

TEST_F(BaseBillForm, ViewOnlyAndEsc)
{
    QPointer<TfrmTestBill> f = new TfrmTestBill;
    f->show();
    // Esc does nothing until a bill is loaded.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f, &esc);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(f.isNull());
    EXPECT_TRUE(f->isVisible());
    f->ShowBill(112, 0, QLatin1Char('I'), QLatin1Char('D'));
    EXPECT_EQ(f->EditMode, QLatin1Char('I'));
    EXPECT_FALSE(f->nMenuDeleteRow->isEnabled());
    EXPECT_TRUE(f->MainGrid->Options() & goRowSelect);
    EXPECT_FALSE(f->MainGrid->Options() & goEditing);
    EXPECT_TRUE(f->MainGrid->ReadOnly());
    // A posted bill shows its maker and save time; barcodes are off.
    EXPECT_FALSE(f->lblOperatorName->isHidden());
    EXPECT_FALSE(f->tbInputBarCode->isEnabled());
    QKeyEvent esc2(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f, &esc2);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
}

TEST_F(BaseBillForm, PrintGateAndLabelMenus)
{
    SysConfigCache[139] = true;
    TfrmTestBill f;
    f.lblBillNumber->setText(QStringLiteral("供货单位"));
    f.lblBillDate->setText(QStringLiteral("收货仓库"));
    f.ShowBill(112, 0, QLatin1Char('E'), QLatin1Char('B'));
    EXPECT_EQ(f.LabelMenus.value(QStringLiteral("lblBillNumber")), f.PopupMenu_MenuClient);
    EXPECT_EQ(f.LabelMenus.value(QStringLiteral("lblBillDate")), f.PopupMenu_MenuStock);
    // The ware menu's items joined the grid's menu.
    EXPECT_NE(f.GridPopupMenu->findChild<QAction*>(QStringLiteral("pm_Bill_89_Grid")), nullptr);
    f.Rows[1].WareID = QStringLiteral("0000100001");
    f.Rows[3].WareID = QStringLiteral("0000100002");
    f.SubMode = QLatin1Char('D');
    {
        testkit::OperatorRights rights({{556, 1}, {112, 5}});   // drafts only
        TPrintIDInfo info;
        EXPECT_FALSE(f.PrintPopupMenuBeforePrint(info));
        EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("您没有打印草稿或打印单据的权限，请与管理员联系!")});
        f.SubMode = QLatin1Char('B');
        f.BillID = 4;
        EXPECT_TRUE(f.PrintPopupMenuBeforePrint(info));
        EXPECT_EQ(info.WareIDList, QStringLiteral("'0000100001','0000100002'"));
        EXPECT_FALSE(info.DesignAllowed);
        EXPECT_EQ(info.BillType, 112);
        EXPECT_EQ(f.MainGrid->LinkGrid()->Cells(1, 3), QStringLiteral("'0000100002'"));
    }
    // The print menu is not built yet: printing says so after the gate.
    f.tbPrintClick();
    const QStringList asked = askedTexts();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("打印")));
}

TEST_F(BaseBillForm, CostHintAsksTheServer)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, IndexID, CodeName, LongName) VALUES ('0000100001', '00000', 2, 'A', '甲');"
                              "INSERT INTO AAAAAEO (SelfID, ParentID, IndexID, CodeName, LongName) VALUES ('00001', '00000', 1, 'ZC', '总仓');"
                              "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, SumTo) VALUES ('00000', '0000100001', '00001', 4, 10)"));
    double v1 = 0, v2 = 0, v3 = 0;
    const QString e;
    ASSERT_TRUE(DataModule1->TryCall(disp::GetWareStockValue, QStringLiteral("00000"), e, QStringLiteral("0000100001"),
                                     QStringLiteral("0000100001"), e, e, QStringLiteral("00001"), e, e, e, Var(v1), Var(v2), Var(v3)));
    EXPECT_DOUBLE_EQ(v1, 4);
    EXPECT_DOUBLE_EQ(v3, 10);
    TfrmTestBill f;
    f.ShowBill(112, 0, QLatin1Char('E'), QLatin1Char('B'));
    f.Rows[1].WareID = QStringLiteral("0000100001");
    f.Rows[1].StockID = QStringLiteral("00001");
    f.MainGrid->SetRow(1);
    // A trade type: the average cost shows as a hint for a moment.
    QString hint;
    QTimer::singleShot(0, [&hint] { hint = QToolTip::text(); });
    f.ActionCostPriceExecute();
    EXPECT_EQ(hint, QStringLiteral("2.5"));
    EXPECT_TRUE(seam::takeAsked().isEmpty());
}

namespace {

QString shotDir()
{
    const QString d = QDir::temp().filePath(QStringLiteral("merx_bill_shots"));
    QDir().mkpath(d);
    return d;
}

} // namespace

TEST_F(BaseBillForm, PromptAnswersAndScreenshots)
{
    InstallFormServices();
    seam::scriptModal(false);
    // The real dialog: each button's answer, and Esc keeps editing.
    struct Case { const char* button; QChar mode; int result; };
    const Case cases[] = {{"bbSaveBill", QLatin1Char('A'), 1}, {"bbSaveDraft", QLatin1Char('A'), 2},
                          {"bbExit", QLatin1Char('A'), 3}, {"bbCancel", QLatin1Char('A'), 0},
                          {"", QLatin1Char('A'), 0}, {"bbSaveBill", QLatin1Char('O'), 1}, {"bbExit", QLatin1Char('O'), 3}};
    for (const Case& c : cases) {
        QTimer::singleShot(0, [c] {
            auto* box = qobject_cast<TfrmBillMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->focusWidget(), box->bbSaveBill);
            if (*c.button)
                box->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
            else {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &esc);
            }
        });
        EXPECT_EQ(ShowBillMessageBox(c.mode), c.result) << c.button << c.mode.toLatin1();
    }
    // Mode 'O': no draft button, the order wording.
    TfrmBillMessageBox order;
    order.Setup(QLatin1Char('O'));
    EXPECT_TRUE(order.bbSaveDraft->isHidden());
    EXPECT_EQ(order.windowTitle(), QStringLiteral("订单处理"));
    EXPECT_EQ(order.bbSaveBill->text(), QStringLiteral("保存数据(&S)"));
    EXPECT_GT(order.bbSaveBill->x(), 28);
    // Nothing is clipped: every caption fits its control.
    TfrmBillMessageBox box;
    box.Setup(QLatin1Char('A'));
    EXPECT_GE(box.width(), 362);
    EXPECT_GE(box.Label1->width(), box.Label1->fontMetrics().horizontalAdvance(box.Label1->text()));
    EXPECT_LE(box.Label1->geometry().right(), box.width());
    for (QPushButton* b : {box.bbSaveBill, box.bbSaveDraft, box.bbExit, box.bbCancel})
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text().remove(QLatin1Char('&'))) + 4);
    box.show();
    box.grab().save(shotDir() + QStringLiteral("/prompt.png"));
    order.show();
    order.grab().save(shotDir() + QStringLiteral("/prompt_order.png"));
    // The scripted prompt: its answers as numbers.
    seam::scriptModal(true);
    for (int answer : {1, 2, 3, 0}) {
        seam::queueAnswer(answer);
        EXPECT_EQ(ShowBillMessageBox(QLatin1Char('A')), answer);
    }
    seam::queueAnswer(2);
    EXPECT_EQ(ShowBillMessageBox(QLatin1Char('O')), 0);   // the order prompt has no draft
    const auto asked = seam::takeAsked();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked[0].kind, QStringLiteral("ShowBillMessageBox"));
    EXPECT_EQ(asked[0].title, QStringLiteral("过账提示"));
    // The form itself.
    SysConfigCache[134] = true;
    TfrmTestBill f;
    f.resize(1000, 600);
    f.ShowBill(112, 0, QLatin1Char('E'), QLatin1Char('B'));
    f.show();
    QApplication::processEvents();
    f.grab().save(shotDir() + QStringLiteral("/basebillform.png"));
}

TEST_F(BaseBillForm, StoredBillWithSerials)
{
    StoreTestBill(server, 900, 50);
    InstallServerHelpers();
    WorkLogEnabled = true;
    TfrmTestBill f;
    f.ShowBill(112, 900, QLatin1Char('E'), QLatin1Char('B'));
    WorkLogEnabled = false;
    // The load is in the work log: a draft is being edited.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT WorkContent FROM tv_worklog WHERE ModuleName = '测试单据' ORDER BY LogID DESC LIMIT 1")).toString(),
              QStringLiteral("系统管理员编辑测试单据，编号JH-900"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT ModuleEvent FROM tv_worklog WHERE ModuleName = '测试单据' ORDER BY LogID DESC LIMIT 1")).toString(),
              QStringLiteral("编辑"));
    EXPECT_EQ(f.MasterResult, 0);
    EXPECT_EQ(f.RowsLoaded, 50);
    EXPECT_EQ(f.edtBillNumber->text(), QStringLiteral("JH-900"));
    EXPECT_EQ(f.Rows[1].WareID, QStringLiteral("W0001"));
    EXPECT_EQ(f.Rows[50].BillDetailID, 90050);
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColName, 50), QStringLiteral("商品50"));
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColQuantity, 7), QStringLiteral("7"));
    EXPECT_EQ(f.Rows[1].SerialNumbers, QStringLiteral("SN-A\r首台\rSN-B\r\r"));
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColSerial, 1), QStringLiteral("SN-A|首台|SN-B|"));
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColSerial, 2), QString());
    // The long list is loaded whole, so saving the row again keeps every serial number.
    EXPECT_GT(f.Rows[50].SerialNumbers.size(), 10000);
    EXPECT_EQ(f.Rows[50].SerialNumbers.count(QLatin1Char('\r')), 1400);
    EXPECT_TRUE(f.Rows[50].SerialNumbers.endsWith(QStringLiteral("LONG-SERIAL-00699\rM\r")));
    EXPECT_TRUE(f.Loaded);
    EXPECT_TRUE(f.AttachFolder.startsWith(QLatin1Char('@')));
    EXPECT_TRUE(f.AttachFolder.endsWith(QStringLiteral("_112_900")));
    // Serials of orders and posted bills come from their own tables; a failing query leaves the
    // rows without serials.
    EXPECT_TRUE(BillSerialSQL(900, QLatin1Char('D')).contains(QStringLiteral("AAAAABP")));
    EXPECT_TRUE(BillSerialSQL(900, QLatin1Char('O')).contains(QStringLiteral("AAAAABO where BillID = 900 and Tag=0  Order")));
    LoadBillSerialNos(f.MainGrid, f.Rows, 900, QLatin1Char('D'));
    EXPECT_EQ(f.Rows[1].SerialNumbers, QString());
    // Two bills' serials into one block: neither empties the other's.
    StoreTestBill(server, 901, 3);
    f.Rows[2].BillDetailID = 90101;
    LoadBillsSerialNos(f.MainGrid, f.Rows, QStringLiteral("900, ,901"), QLatin1Char('B'));
    EXPECT_EQ(f.Rows[1].SerialNumbers, QStringLiteral("SN-A\r首台\rSN-B\r\r"));
    EXPECT_EQ(f.Rows[2].SerialNumbers, QStringLiteral("SN-A\r首台\rSN-B\r\r"));
    // Viewing the same bill: read-only, delete-row disabled, Esc closes.
    QPointer<TfrmTestBill> v = new TfrmTestBill;
    v->show();
    v->ShowBill(112, 900, QLatin1Char('I'), QLatin1Char('B'));
    EXPECT_EQ(v->RowsLoaded, 50);
    EXPECT_FALSE(v->nMenuDeleteRow->isEnabled());
    EXPECT_TRUE(v->MainGrid->ReadOnly());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(v, &esc);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(v.isNull());
}

TEST_F(BaseBillForm, OpenModesBalanceAndEditFlags)
{
    // Print mode: the print gate, then the window closes by itself; so does the posting mode.
    for (QChar mode : {QLatin1Char('P'), QLatin1Char('T'), QLatin1Char('G')}) {
        QPointer<TfrmTestBill> f = new TfrmTestBill;
        f->show();
        f->ShowBill(112, 0, mode, QLatin1Char('B'));
        EXPECT_EQ(f->OpenMode, mode);
        for (int i = 0; i < 5 && !f.isNull(); ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(f.isNull()) << mode.toLatin1();
    }
    const QStringList asked = askedTexts();
    ASSERT_EQ(asked.size(), 1);   // printing is not built yet
    EXPECT_TRUE(asked[0].contains(QStringLiteral("打印")));
    // Load and lock: loaded for editing, then view only.
    TfrmTestBill d;
    d.ShowBill(112, 0, QLatin1Char('D'), QLatin1Char('B'));
    EXPECT_EQ(d.EditMode, QLatin1Char('I'));
    EXPECT_FALSE(d.nMenuDeleteRow->isEnabled());
    // The client's balance in the header.
    server.sql(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, IndexID, CodeName, LongName) VALUES ('00001', '00000', 1, 'C1', '客户');"
                              "INSERT INTO AAAAABW (ClientID, CompanyID, ReceiveSumTo, PayableSumTo, PreReceiveSumTo, PrePayableSumTo) "
                              "VALUES ('00001', '00000', 300, 0, 20, 0)"));
    double receivable = 0, prepaid = 0;
    ASSERT_TRUE(GetClientBalance(QStringLiteral("00001"), receivable, prepaid));
    TfrmTestBill b;
    b.ClientID = QStringLiteral("00001");
    b.ShowBill(112, 0, QLatin1Char('E'), QLatin1Char('B'));
    EXPECT_EQ(b.edtReceive->text(), RoundToKindStr(3, receivable));
    b.lblReceive->setText(QStringLiteral("应付款"));
    b.AfterLoadBill(112);
    EXPECT_EQ(b.edtReceive->text(), RoundToKindStr(3, -receivable));
    // Batch columns only, with item 168: the quantity stays read-only.
    SysConfigCache[168] = true;
    b.CanEditGrid = b.CanEditPrice = b.CanEditPosition = false;
    b.CanEditBatch = true;
    b.SetEditState(false);
    auto readOnly = [&b](int id) { return b.MainGrid->GridCols()->Items(b.MainGrid->IndexOfColID(id))->ReadOnly(); };
    EXPECT_FALSE(readOnly(BillColBlockNumber));
    EXPECT_TRUE(readOnly(BillColQuantity));
    EXPECT_TRUE(readOnly(BillColPrice));
    EXPECT_TRUE(b.nMenuDeleteRow->isEnabled());
}

// The edition's look: the toolbar's commands are the bottom panel's buttons, as on a query form;
// they follow their items, and the keys still reach the commands.
TEST_F(BaseBillForm, BottomButtonsUnderTheBrandLook)
{
    const int brand = BrandMode;
    BrandMode = 2;
    std::unique_ptr<TfrmTestBill> f(new TfrmTestBill);
    std::unique_ptr<TfrmTestBill> posted(new TfrmTestBill);
    BrandMode = brand;
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    posted->setAttribute(Qt::WA_DeleteOnClose, false);
    f->resize(1000, 600);
    f->ShowBill(112, 0, QLatin1Char('E'), QLatin1Char('B'));
    f->show();
    QApplication::processEvents();
    EXPECT_TRUE(f->TBToolbar1->isHidden());
    EXPECT_FALSE(f->pnlBottom->isHidden());
    EXPECT_EQ(f->pnlBottom->layout(), nullptr);
    // The mirrors by name; the save and exit mirrors are the form's bbSave and bbExit.
    ASSERT_NE(f->bbSave, nullptr);
    ASSERT_NE(f->bbExit, nullptr);
    EXPECT_EQ(f->findChildren<QPushButton*>(QStringLiteral("bbSave")).size(), 1);
    EXPECT_EQ(f->findChildren<QPushButton*>(QStringLiteral("bbExit")).size(), 1);
    EXPECT_EQ(f->findChild<QObject*>(QStringLiteral("bb_tbSave")), nullptr);
    EXPECT_EQ(f->bbSave->parentWidget(), f->pnlBottom);
    EXPECT_EQ(f->bbSave->text(), QStringLiteral("审核(&S)"));
    auto btn = [&](const char* name) { return f->pnlBottom->findChild<TXpBitBtn*>(QString::fromLatin1(name)); };
    for (const char* n : {"bb_tbOpenBill", "bb_tbMemberCard", "bb_tbInputBarCode", "bb_tbCashBox", "bb_tbWebPay",
                          "bb_tbDraft", "bb_tbAnnexFile", "bb_tbOtherButton", "bb_tbExport", "bb_tbPrint", "bb_tbBarCode"}) {
        ASSERT_NE(btn(n), nullptr) << n;
        EXPECT_FALSE(btn(n)->isHidden()) << n;
    }
    for (const char* n : {"bb_tbVoucher", "bb_tbInputBill", "bb_tbAdd", "bbVoucher"})
        EXPECT_TRUE(f->findChild<QWidget*>(QString::fromLatin1(n))->isHidden()) << n;
    EXPECT_EQ(btn("bb_tbDraft")->text(), QStringLiteral("草稿(&F)"));
    EXPECT_NE(f->findChild<QAction*>(QStringLiteral("PopMenu_tbOpen")), nullptr);

    // Laid out like the query form's: one row, right-aligned, nothing clipped or overlapping.
    QList<TXpBitBtn*> shown;
    for (auto* b : f->pnlBottom->findChildren<TXpBitBtn*>())
        if (!b->isHidden())
            shown.append(b);
    EXPECT_EQ(f->pnlBottom->height(), 32);
    int right = 0;
    for (TXpBitBtn* b : shown) {
        EXPECT_TRUE(f->pnlBottom->rect().contains(b->geometry())) << b->objectName().toStdString();
        QString cap = b->text();
        cap.remove(QLatin1Char('&'));
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(cap)) << b->objectName().toStdString();
        for (TXpBitBtn* o : shown) {
            if (o == b)
                continue;
            EXPECT_FALSE(b->geometry().intersects(o->geometry()))
                << b->objectName().toStdString() << " " << o->objectName().toStdString();
        }
        right = std::max(right, b->geometry().right());
    }
    EXPECT_EQ(right, f->pnlBottom->width() - 5 - 2);
    EXPECT_EQ(f->bbExit->geometry().right(), right);   // exit stays at the right end
    f->grab().save(shotDir() + QStringLiteral("/basebillform_brand2.png"));
    // A narrower window wraps the row onto two; a wider one keeps exit at the right end.
    f->resize(560, 500);
    QApplication::processEvents();
    EXPECT_EQ(f->pnlBottom->height(), 39);
    f->grab().save(shotDir() + QStringLiteral("/basebillform_brand2_narrow.png"));
    f->resize(1200, 600);
    QApplication::processEvents();
    EXPECT_EQ(f->pnlBottom->height(), 32);
    EXPECT_EQ(f->bbExit->geometry().right(), f->pnlBottom->width() - 5 - 2);
    // Activation lays the buttons out again.
    const QRect exitAt = f->bbExit->geometry();
    f->bbExit->move(0, 0);
    f->FormActivate();
    EXPECT_EQ(f->bbExit->geometry(), exitAt);

    // The buttons follow their items.
    f->tbSave->setEnabled(false);
    EXPECT_FALSE(f->bbSave->isEnabled());
    f->tbSave->setEnabled(true);
    EXPECT_TRUE(f->bbSave->isEnabled());
    const int exitX = f->bbExit->x(), draftX = btn("bb_tbDraft")->x();
    f->tbSave->setVisible(false);
    EXPECT_TRUE(f->bbSave->isHidden());
    EXPECT_EQ(f->bbExit->x(), exitX);
    EXPECT_GT(btn("bb_tbDraft")->x(), draftX);   // the row closes up
    f->tbSave->setVisible(true);
    EXPECT_EQ(btn("bb_tbDraft")->x(), draftX);
    f->tbOpen->setEnabled(false);
    EXPECT_FALSE(f->findChild<QAction*>(QStringLiteral("PopMenu_tbOpen"))->isEnabled());
    f->tbOpen->setEnabled(true);
    // A posted bill in view mode: no barcode entry, no row deletion.
    posted->ShowBill(112, 0, QLatin1Char('I'), QLatin1Char('D'));
    EXPECT_FALSE(posted->pnlBottom->findChild<TXpBitBtn*>(QStringLiteral("bb_tbInputBarCode"))->isEnabled());
    EXPECT_FALSE(posted->nMenuDeleteRow->isEnabled());
    EXPECT_TRUE(posted->bbSave->isEnabled());

    // Clicks and keys reach the commands: the Alt key through the button's mnemonic, the keys of
    // drop-down items and function keys through the form, the print key once.
    std::map<QString, int> fired;
    for (QAction* a : {static_cast<QAction*>(f->tbSave), static_cast<QAction*>(f->tbDraft),
                       static_cast<QAction*>(f->tbOpen), static_cast<QAction*>(f->tbInputBarCode),
                       static_cast<QAction*>(f->tbCashBox), static_cast<QAction*>(f->tbLastDraft),
                       static_cast<QAction*>(f->ActionPrint)})
        QObject::connect(a, &QAction::triggered, f.get(), [&fired, a] { ++fired[a->objectName()]; });
    f->bbSave->click();
    EXPECT_EQ(fired[QStringLiteral("tbSave")], 1);
    QApplication::setActiveWindow(f.get());
    f->MainGrid->setFocus();
    struct Key { Qt::Key key; Qt::KeyboardModifiers mods; const char* action; };
    const Key keys[] = {{Qt::Key_S, Qt::AltModifier, "tbSave"}, {Qt::Key_F, Qt::AltModifier, "tbDraft"},
                        {Qt::Key_O, Qt::AltModifier, "tbOpen"}, {Qt::Key_F3, Qt::NoModifier, "tbInputBarCode"},
                        {Qt::Key_F11, Qt::ControlModifier, "tbCashBox"}, {Qt::Key_L, Qt::ControlModifier | Qt::AltModifier, "tbLastDraft"},
                        {Qt::Key_F12, Qt::NoModifier, "ActionPrint"}};
    seam::scriptModal(true);
    for (const Key& k : keys) {
        const int before = fired[QString::fromLatin1(k.action)];
        QKeyEvent press(QEvent::KeyPress, k.key, k.mods);
        QApplication::sendEvent(f->MainGrid, &press);
        // A mnemonic clicks its button after the button's press animation.
        QElapsedTimer t;
        t.start();
        while (fired[QString::fromLatin1(k.action)] == before && t.elapsed() < 1000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(fired[QString::fromLatin1(k.action)], before + 1) << k.action;
    }
}
