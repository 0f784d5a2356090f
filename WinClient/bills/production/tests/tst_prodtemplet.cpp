// The production templates in the real main window against a real TarvoServer, the list open
// beside a second editor: a template with two materials added from the list and listed, edited,
// saved under a new name, refused under a name in use, deleted with its work-log line; rows
// imported from .xls and .xlsx; the list's Enter, Insert and Delete keys. A draft assembly bill
// made from a template (6 and 3 at the stock's costs, the product at 0), opened from the bill
// dispatcher in the production form, priced there by 原料分配 at the materials' total and posted
// from it without a difference; numbered by the day's running number, advanced per draft under
// BillNumberEffect 2. Every refusal of the editor and of the draft shows its message and
// leaves the stored templates and drafts as they were; a row refused in the middle of a rewrite
// keeps the template's old rows.
#include "BillFormContract.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "MainWindow.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBill_ProdTemplet.h"
#include "uBillDispatch.h"
#include "uBill_Produce.h"
#include "uBill_ProduceRules.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uQueryWareProdureTemplateList.h"
#include "uSeams.h"
#include "uStartup.h"
#include "uStringExGrid.h"
#include "uSubsystems.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

using T = TfrmBillProdTemplet;

class ProdTemplet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program started in the main window as a user starts it.
        m_session = std::make_unique<testkit::TContractSession>(server, home.path());
        ASSERT_TRUE(m_session->Start());
        WorkLogEnabled = true;
        server.sql(QStringLiteral(
            "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('S1', '00000', '供应商S');"
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '原料库'), ('K2', '00000', '成品库');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0, UnitID, BarCode, CostingMode) VALUES "
            "('P1', '00000', 'P1', '成品桌', '张', 'U1', '', 0), ('M1', '00000', 'M1', '材料一', '个', '', '690000000001', 0), "
            "('M2', '00000', 'M2', '材料二', '米', '', '690000000002', 0), ('M3', '00000', 'M3', '材料三', '块', '', '', 0)"));
        // 20 of M1 at 5 and 10 of M2 at 2 bought into K1.
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, "
                                  "AuditingMan, OldAbolish, Abolish) VALUES (90, 112, 1, '%1', 'START', 'S1', 'K1', '%2', '00000', 'F', 'F');"
                                  "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, Price, DiscountPrice, TaxPrice, SumTo, "
                                  "DiscountSumTo, TaxSumTo, Discount, Orientation, StockID, UnitRate) VALUES "
                                  "(91, 90, 'M1', 20, 5, 5, 5, 100, 100, 100, 1, 1001, 'K1', 1), "
                                  "(92, 90, 'M2', 10, 2, 2, 2, 20, 20, 20, 1, 1001, 'K1', 1)")
                       .arg(today, GetCompanyID()));
        QVariant result = -9, o1, o2, o3, o4;
        ASSERT_TRUE(DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), GetCompanyID(), EditionCode, 90, 112, 0, 0,
                                         Var(result), Var(o1), Var(o2), Var(o3), Var(o4)));
        ASSERT_EQ(result.toInt(), 0);
        // A second editor stays open beside the ones under test.
        RunEntryProc(QStringLiteral("ShowProdTemplet"), {QStringLiteral("'A'")}, QString());
        other = editors().value(0);
        ASSERT_TRUE(other);
        seam::takeAsked();
    }
    void TearDown() override
    {
        for (T* e : editors())
            e->ExitDecided = true;
        m_session.reset();
        WorkLogEnabled = false;
    }
    static QList<T*> editors()
    {
        QList<T*> out;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<T*>(w); f && !f->ExitDecided)
                out << f;
        return out;
    }
    // The editor opened last (not the one beside).
    T* newest()
    {
        T* out = nullptr;
        for (T* e : editors())
            if (e != other)
                out = e;
        return out;
    }
    static TfrmQueryWareProdureTemplateList* list()
    {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<TfrmQueryWareProdureTemplateList*>(w))
                return f;
        return nullptr;
    }
    // The head chosen as a user types names and presses Enter in the picker edits.
    static void head(T* f, const QString& name, const char* product = "成品桌", const char* out = "原料库", const char* in = "成品库",
                     const char* qty = "3")
    {
        f->edtBillName->setText(name);
        f->SetModified(true);
        for (auto [e, text] : {std::pair{f->edtWareName, product}, {f->edtOutputStock, out}, {f->edtinputStock, in}}) {
            e->setText(QString::fromUtf8(text));
            if (*text)
                ASSERT_TRUE(f->PickHeadEdit(e, true)) << text;
        }
        f->edtQuantity->setText(QString::fromLatin1(qty));
    }
    // A ware typed into row's code cell and confirmed, with its quantity per product.
    static void ingredient(T* f, int row, const char* code, const char* qty)
    {
        f->MainGrid->SetRow(row);
        f->MainGrid->SetColByID(T::ColCode);
        f->PickCellWare(QString::fromLatin1(code));
        f->MainGrid->SetCellByColID(T::ColQuantity, row, QString::fromLatin1(qty));
    }
    QString rowsOf(const QString& name)
    {
        return server
            .scalar(QStringLiteral("SELECT group_concat(x, ',') FROM (SELECT R.WareID || '*' || R.Quantity AS x FROM tv_prod_template_row R "
                                   "JOIN tv_prod_template T ON T.ID = R.TemplateID WHERE T.Name = ? ORDER BY R.ID)"),
                    {name})
            .toString();
    }
    int count(const char* table, const QString& where = QStringLiteral("1 = 1"))
    {
        return server.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QLatin1String(table), where)).toInt();
    }
    QString stored()
    {
        return server
            .scalar(QStringLiteral("SELECT (SELECT group_concat(ID || Name || WareID || StockID || StockID2 || MakeQuantity, ';') FROM tv_prod_template) "
                                   "|| '|' || (SELECT group_concat(ID || '/' || TemplateID || WareID || Quantity, ';') FROM tv_prod_template_row) "
                                   "|| '|' || (SELECT COUNT(*) FROM AAAAABG WHERE BillType = 135) || '|' || (SELECT COUNT(*) FROM AAAAAAR)"))
            .toString();
    }
    static QStringList asked()
    {
        QStringList t;
        for (const auto& r : seam::takeAsked())
            t << r.text;
        return t;
    }
    void shot(const QString& name)
    {
        if (!qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
            return;
        QApplication::processEvents();
        m_session->Main()->grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("prodtemplet_%1.png").arg(name)));
    }
    // A template 桌子 of M1 × 2 and M2 × 1 stored from a new editor; its id.
    qint64 storeTable(const QString& name = QStringLiteral("桌子"))
    {
        RunEntryProc(QStringLiteral("ShowProdTemplet"), {QStringLiteral("'A'")}, QString());
        T* f = newest();
        EXPECT_TRUE(f);
        head(f, name);
        ingredient(f, 1, "M1", "2");
        ingredient(f, 2, "M2", "1");
        f->tbSave->trigger();
        EXPECT_EQ(asked(), QStringList());
        f->ExitDecided = true;
        f->close();
        QApplication::processEvents();
        return server.scalar(QStringLiteral("SELECT ID FROM tv_prod_template WHERE Name = ?"), {name}).toLongLong();
    }

    testkit::TempHome home;
    testkit::TestServer server;
    std::unique_ptr<testkit::TContractSession> m_session;
    QPointer<T> other;
};

} // namespace

TEST_F(ProdTemplet, TemplatesAreAddedListedEditedSavedAsAndDeletedFromTheList)
{
    RunEntryProc(QStringLiteral("ShowProdTemplateList"), {523}, QString());
    QApplication::processEvents();
    auto* l = list();
    ASSERT_TRUE(l);
    // Insert on the list opens a new template.
    int key = Qt::Key_Insert;
    l->MainGrid->OnKeyDown(key, {});
    T* f = newest();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Mode, QLatin1Char('A'));
    EXPECT_TRUE(f->tbSave->isEnabled());
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(f->parentWidget()));
    // A template is no bill: no date, number, maker or audit date in its header.
    for (QWidget* w : {static_cast<QWidget*>(f->lblBillDate), static_cast<QWidget*>(f->edtBillNumber),
                       static_cast<QWidget*>(f->lblOperatorName), static_cast<QWidget*>(f->edtOperatorName),
                       static_cast<QWidget*>(f->lblSaveTimes), static_cast<QWidget*>(f->edtSaveTimes)})
        EXPECT_FALSE(w->isVisibleTo(f)) << w->objectName().toStdString();
    EXPECT_TRUE(f->edtBillName->isVisibleTo(f));
    head(f, QStringLiteral("桌子"));
    ingredient(f, 1, "M1", "2");
    ingredient(f, 2, "M2", "1");
    EXPECT_EQ(f->MainGrid->GetCellByColID(T::ColName, 2), QStringLiteral("材料二"));
    shot(QStringLiteral("editor"));
    f->tbSave->trigger();
    EXPECT_EQ(asked(), QStringList());
    EXPECT_EQ(rowsOf(QStringLiteral("桌子")), QStringLiteral("M1*2.0,M2*1.0"));
    // The form is emptied, 保存 off until something changes; the list has reloaded.
    EXPECT_TRUE(f->edtBillName->text().isEmpty());
    EXPECT_FALSE(f->tbSave->isEnabled());
    QApplication::processEvents();
    ASSERT_EQ(l->MainGrid->GetCellByColID(TfrmQueryWareProdureTemplateList::ColTemplate, 1), QStringLiteral("桌子"));
    EXPECT_EQ(l->MainGrid->GetCellByColID(TfrmQueryWareProdureTemplateList::ColName, 1), QStringLiteral("成品桌"));
    shot(QStringLiteral("list"));
    f->ExitDecided = true;
    f->close();

    // Enter on the row opens it for change: a loaded template is unmodified; only a grid edit
    // (not the quantity) enables 保存. Its row ids stay.
    const QString rowIds = server.scalar(QStringLiteral("SELECT group_concat(ID) FROM tv_prod_template_row")).toString();
    l->MainGrid->SetRow(1);
    key = Qt::Key_Return;
    l->MainGrid->OnKeyDown(key, {});
    f = newest();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Mode, QLatin1Char('W'));
    EXPECT_EQ(f->edtBillName->text(), QStringLiteral("桌子"));
    EXPECT_EQ(f->edtOutputStock->text(), QStringLiteral("原料库"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(T::ColCode, 2), QStringLiteral("M2"));
    EXPECT_FALSE(f->tbSave->isEnabled());
    f->edtQuantity->setText(QStringLiteral("7"));
    EXPECT_FALSE(f->tbSave->isEnabled());
    f->MainGrid->SetCellByColID(T::ColQuantity, 1, QStringLiteral("4"));
    f->SetModified(true);
    f->tbSave->trigger();
    EXPECT_EQ(rowsOf(QStringLiteral("桌子")), QStringLiteral("M1*4.0,M2*1.0"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(ID) FROM tv_prod_template_row")).toString(), rowIds);
    f->ExitDecided = true;
    f->close();

    // 另存为 under a name in use is refused; under a new name it is a new template.
    QApplication::processEvents();
    l->MainGrid->SetRow(1);
    l->tbEdit->trigger();
    f = newest();
    ASSERT_TRUE(f);
    const QString before = stored();
    seam::queueAnswer(QStringLiteral("桌子"));
    f->TBItem1->trigger();
    EXPECT_TRUE(asked().contains(QStringLiteral("模板名称重复，请重新指定！")));
    EXPECT_EQ(stored(), before);
    seam::queueAnswer(QStringLiteral("桌子二"));
    QPointer<T> saving(f);
    f->TBItem1->trigger();
    QApplication::processEvents();
    EXPECT_EQ(rowsOf(QStringLiteral("桌子二")), QStringLiteral("M1*4.0,M2*1.0"));
    EXPECT_EQ(rowsOf(QStringLiteral("桌子")), QStringLiteral("M1*4.0,M2*1.0"));
    EXPECT_TRUE(!saving || saving->ExitDecided);   // the editor left after the save
    QApplication::processEvents();
    EXPECT_EQ(l->MainGrid->GetCellByColID(TfrmQueryWareProdureTemplateList::ColTemplate, 2), QStringLiteral("桌子二"));

    // Delete on the first row, answered Yes: gone with its rows and logged.
    asked();
    l->MainGrid->SetRow(1);
    seam::queueAnswer(QStringLiteral("myok"));
    key = Qt::Key_Delete;
    l->MainGrid->OnKeyDown(key, {});
    EXPECT_EQ(asked(), QStringList{QStringLiteral("您确信要删除所选择的模板吗？")});
    EXPECT_EQ(count("tv_prod_template"), 1);
    EXPECT_EQ(rowsOf(QStringLiteral("桌子")), QString());
    QString op;
    GetOperatorName(op);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT WorkContent FROM tv_worklog WHERE ModuleEvent = '删除' ORDER BY LogID DESC")).toString(),
              op + QStringLiteral("删除[成品桌]"));
    QApplication::processEvents();
    EXPECT_EQ(l->MainGrid->GetCellByColID(TfrmQueryWareProdureTemplateList::ColTemplate, 1), QStringLiteral("桌子二"));
    // Answered No: nothing goes. Enter on an empty row opens nothing.
    seam::queueAnswer(QStringLiteral("mycancel"));
    l->MainGrid->OnKeyDown(key, {});
    EXPECT_EQ(count("tv_prod_template"), 1);
    const int open = editors().size();
    l->MainGrid->SetRow(5);
    key = Qt::Key_Return;
    l->MainGrid->OnKeyDown(key, {});
    EXPECT_EQ(editors().size(), open);
}

TEST_F(ProdTemplet, RowsAreImportedFromXlsAndXlsx)
{
    const QString dir = qEnvironmentVariable("MERX_SOURCE_DIR") + QStringLiteral("/testkit/fixtures/sheets/");
    for (const char* ext : {"xls", "xlsx"}) {
        SCOPED_TRACE(ext);
        RunEntryProc(QStringLiteral("ShowProdTemplet"), {QStringLiteral("'A'")}, QString());
        T* f = newest();
        ASSERT_TRUE(f);
        ingredient(f, 1, "M3", "1");   // the import starts at the first free row
        seam::takeAsked();
        seam::queueAnswer(dir + QStringLiteral("templet.") + QLatin1String(ext));
        f->nExcelToInput->trigger();
        // The file was asked for and the unknown code opened the picker (left unanswered); no message.
        QStringList kinds;
        for (const auto& r : seam::takeAsked())
            kinds << r.kind;
        EXPECT_EQ(kinds, (QStringList{QStringLiteral("OpenFile"), QStringLiteral("SelectBasic")}));
        // By barcode, by code, by name; the unknown ware and the empty row are skipped.
        const QStringList expect{QStringLiteral("M3"), QStringLiteral("M2"), QStringLiteral("M1"), QStringLiteral("M3"), QString()};
        for (int r = 1; r <= 5; ++r)
            EXPECT_EQ(f->Link(T::LinkWare, r), expect[r - 1]) << r;
        EXPECT_EQ(f->MainGrid->GetCellByColID(T::ColQuantity, 2), QStringLiteral("4"));
        EXPECT_EQ(f->MainGrid->GetCellByColID(T::ColQuantity, 3), QStringLiteral("2.5"));
        EXPECT_EQ(f->MainGrid->GetCellByColID(T::ColNo, 4), QStringLiteral("4"));
        // A sheet without 配套数量 imports quantity 0.
        seam::queueAnswer(dir + QStringLiteral("templetnoqty.") + QLatin1String(ext));
        f->nExcelToInput->trigger();
        EXPECT_EQ(f->Link(T::LinkWare, 5), QStringLiteral("M1"));
        EXPECT_EQ(f->MainGrid->GetCellByColID(T::ColQuantity, 5), QStringLiteral("0"));
        shot(QStringLiteral("import_") + QLatin1String(ext));
        f->ExitDecided = true;
        f->close();
        QApplication::processEvents();
    }
}

TEST_F(ProdTemplet, ADraftIsMadePricedAndPostedWithoutADifference)
{
    const qint64 id = storeTable();
    ASSERT_GT(id, 0);
    // Numbering by the day's running number, a number counted once a bill is saved.
    SysConfigCache[13] = true;
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '2' WHERE Name = 'BillNumberEffect';"
                              "INSERT OR IGNORE INTO AAAAAFH (Name, Value) VALUES ('BillNumberEffect', '2')"));
    ShowProdTemplet(QLatin1Char('W'), QString::number(id), {}, nullptr);
    T* f = newest();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->edtQuantity->text(), QStringLiteral("3"));
    const double m1Cost = 5, m2Cost = 2;
    f->tbDraft->trigger();
    EXPECT_EQ(asked(), QStringList{QStringLiteral("生成草稿成功！")});
    const qint64 draft = f->DraftID;
    ASSERT_GT(draft, 0);
    EXPECT_FALSE(f->tbSave->isEnabled());   // the template itself is unchanged
    auto rows = [&](qint64 bill) {
        return server
            .scalar(QStringLiteral("SELECT group_concat(x, ';') FROM (SELECT WareID || ' ' || Quantity || ' ' || Price || ' ' || SumTo || ' ' "
                                   "|| Orientation || ' ' || StockID AS x FROM AAAAAAR WHERE BillID = %1 ORDER BY BillDetailID)")
                        .arg(bill))
            .toString();
    };
    EXPECT_EQ(rows(draft), QStringLiteral("M1 6.0 %1 %2 1001 K1;M2 3.0 %3 %4 1001 K1;P1 3.0 0.0 0.0 1002 K2")
                               .arg(QString::number(m1Cost, 'f', 1), QString::number(6 * m1Cost, 'f', 1),
                                    QString::number(m2Cost, 'f', 1), QString::number(3 * m2Cost, 'f', 1)));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT BillType || ' ' || Draft || ' ' || ifcheck || ' ' || StockID || ' ' || StockID2 "
                                           "FROM AAAAABG WHERE BillID = %1").arg(draft)).toString(),
              QStringLiteral("135 1 1 K1 K2"));
    const QString first = server.scalar(QStringLiteral("SELECT Number FROM AAAAABG WHERE BillID = %1").arg(draft)).toString();
    EXPECT_FALSE(first.isEmpty());
    // A second draft gets the next number.
    f->tbDraft->trigger();
    asked();
    const QString second = server.scalar(QStringLiteral("SELECT Number FROM AAAAABG WHERE BillID = %1").arg(f->DraftID)).toString();
    EXPECT_NE(second, first);
    EXPECT_EQ(count("AAAAABG", QStringLiteral("BillType = 135 AND Draft = 1")), 2);

    // The draft opens in the production form through the bill dispatcher, as from the draft list,
    // beside the editor; its rows as generated.
    ASSERT_TRUE(OpenBillProc(nullptr, 135, int(draft), QLatin1Char('B'), QLatin1Char('E'), 0, {}));
    QApplication::processEvents();
    QPointer<TfrmBillProduce> p;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* x = qobject_cast<TfrmBillProduce*>(w); x && x->BillID == draft)
            p = x;
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(p->parentWidget()));
    EXPECT_EQ(p->EditMode, QLatin1Char('E'));
    EXPECT_EQ(p->MainGrid1->GetCellByColID(BillColQuantity, 1), QStringLiteral("6"));
    EXPECT_EQ(p->MainGrid1->GetCellByColID(BillColSumTo, 1), QString::number(6 * m1Cost));
    EXPECT_EQ(p->MainGrid1->GetCellByColID(BillColSumTo, 2), QString::number(3 * m2Cost));
    EXPECT_EQ(p->MainGrid2->GetCellByColID(BillColQuantity, 1), QStringLiteral("3"));
    EXPECT_EQ(p->MainGrid2->GetCellByColID(BillColSumTo, 1), QStringLiteral("0"));
    asked();
    // 原料分配 prices the product at the materials' total: 36 for 3, 12 each.
    p->tbStuffAllotClick();
    EXPECT_EQ(p->MainGrid2->GetCellByColID(BillColSumTo, 1), QString::number(6 * m1Cost + 3 * m2Cost));
    EXPECT_EQ(p->MainGrid2->GetCellByColID(BillColPrice, 1), QString::number((6 * m1Cost + 3 * m2Cost) / 3));
    shot(QStringLiteral("draft_in_production_form"));
    // Posted from the form: a new posted bill, the draft gone, the other draft and the editor left.
    ASSERT_EQ(p->SaveBill(0), 1) << asked().join(QLatin1Char('|')).toStdString();
    const qint64 posted =
        server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE BillType = 135 AND Draft = 2")).toLongLong();
    ASSERT_GT(posted, 0);
    EXPECT_EQ(count("AAAAABG", QStringLiteral("BillID = %1").arg(draft)), 0);
    EXPECT_EQ(count("AAAAABG", QStringLiteral("BillType = 135 AND Draft = 1")), 1);
    EXPECT_TRUE(f->isVisible());
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE WareID = 'P1' AND StockID = 'K2'")).toDouble(), 3);
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAEY WHERE WareID = 'P1'")).toDouble(), 36);
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE WareID = 'M1'")).toDouble(), 14);
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAEY WHERE WareID = 'M2'")).toDouble(), 14);
    // No line beside the stock goods: the products took the materials' cost exactly.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAN WHERE AccountID <> '0000100001' AND ABS(SumTo) > 0.00001 "
                                           "AND BillID = %1").arg(posted)).toInt(),
              0);
    p->LeaveDecided = true;
    p->close();
    QApplication::processEvents();
}

TEST_F(ProdTemplet, EveryRefusalShowsItsMessageAndKeepsWhatWasStored)
{
    const qint64 id = storeTable();
    ShowProdTemplet(QLatin1Char('W'), QString::number(id), {}, nullptr);
    T* f = newest();
    ASSERT_TRUE(f);
    struct Case
    {
        const char* what;
        std::function<void(T*)> setup;
        std::function<void(T*)> act;
        QString message;
    };
    auto save = [](T* e) { e->SetModified(true); e->tbSave->trigger(); };
    auto draft = [](T* e) { e->tbDraft->trigger(); };
    const Case cases[] = {
        {"blank name", [](T* e) { e->edtBillName->clear(); }, save, QStringLiteral("没有指定模板名称！")},
        {"no product", [](T* e) { e->edtWareName->clear(); }, save, QStringLiteral("没有指定生产商品！")},
        {"no rows", [](T* e) { e->MainGrid->ClearData(); }, save, QStringLiteral("没有指定配料信息！")},
        {"a row of a deleted ware",
         [this](T*) { server.sql(QStringLiteral("UPDATE AAAAAFT SET Deleted = 1 WHERE SelfID = 'M2'")); }, save,
         QStringLiteral("第 2 行配料保存失败，模板保持原样。")},
        {"empty name to save as", [](T*) { seam::queueAnswer(QStringLiteral("  ")); }, [](T* e) { e->TBItem1->trigger(); },
         QStringLiteral("保存模板失败！\n必须指定模板名称，且不能与当前已有的模板名称重复！")},
        {"negative quantity",
         [](T* e) {
             e->MainGrid->SetRow(1);
             e->MainGrid->SetColByID(T::ColQuantity);
             e->MainGrid->SetCellByColID(T::ColQuantity, 1, QStringLiteral("-2"));
         },
         [](T* e) { e->PickCellWare(QStringLiteral("-2")); }, QStringLiteral("数量不能为负!")},
        {"first row empty", [](T* e) { e->MainGrid->ClearRow(1); }, draft, QStringLiteral("没有指定配料信息！")},
        {"no out store", [](T* e) { e->OutStockID.clear(); }, draft, QStringLiteral("请先选择出库仓库！")},
        {"no in store", [](T* e) { e->InStockID.clear(); }, draft, QStringLiteral("请先选择入库仓库！")},
        {"no quantity", [](T* e) { e->edtQuantity->setText(QStringLiteral("0")); }, draft, QStringLiteral("生产数量错误！")},
        {"an ingredient the bill cannot take",
         [this](T*) { server.sql(QStringLiteral("DELETE FROM AAAAAFT WHERE SelfID = 'M2'")); }, draft,
         QStringLiteral("数据库操作失败！第 2 行配料没有保存，草稿没有生成。")},
    };
    for (const Case& c : cases) {
        server.sql(QStringLiteral("DELETE FROM AAAAAFT WHERE SelfID = 'M2';"
                                  "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0, BarCode) VALUES "
                                  "('M2', '00000', 'M2', '材料二', '米', '690000000002')"));
        f->ExitDecided = true;
        f->close();
        QApplication::processEvents();
        ShowProdTemplet(QLatin1Char('W'), QString::number(id), {}, nullptr);
        f = newest();
        ASSERT_TRUE(f) << c.what;
        asked();
        const QString before = stored();
        c.setup(f);
        c.act(f);
        EXPECT_TRUE(asked().contains(c.message)) << c.what;
        EXPECT_EQ(stored(), before) << c.what;
        EXPECT_EQ(rowsOf(QStringLiteral("桌子")), QStringLiteral("M1*2.0,M2*1.0")) << c.what;
    }
}

TEST_F(ProdTemplet, TheLargestQuantityFollowsTheStockAndTheExitAsks)
{
    const qint64 id = storeTable();
    ShowProdTemplet(QLatin1Char('W'), QString::number(id), {}, nullptr);
    T* f = newest();
    ASSERT_TRUE(f);
    // M1: 20 in stock, 2 each → 10; M2: 10 in stock, 1 each → 10; a third ingredient with none → 0.
    f->bbMaxQuantity->click();
    EXPECT_EQ(f->edtQuantity->text(), QStringLiteral("10"));
    ingredient(f, 3, "M3", "1");
    f->bbMaxQuantity->click();
    EXPECT_EQ(f->edtQuantity->text(), QStringLiteral("0"));
    // Clear row ("删除") leaves an empty row 2; delete row moves row 3 up.
    f->MainGrid->SetRow(2);
    f->ClearCurrentRow();
    EXPECT_TRUE(f->MainGrid->GetCellByColID(T::ColNo, 2).isEmpty());
    EXPECT_EQ(f->Link(T::LinkWare, 3), QStringLiteral("M3"));
    f->MainGrid->SetRow(1);
    f->DeleteTemplateRow();
    EXPECT_EQ(f->MainGrid->GetCellByColID(T::ColCode, 2), QStringLiteral("M3"));
    EXPECT_EQ(f->Link(T::LinkWare, 1), QString());
    // Leaving with changes asks; Cancel keeps the form, No closes it without storing.
    QPointer<T> p(f);
    seam::queueAnswer(QStringLiteral("mycancel"));
    f->tbExit->trigger();
    EXPECT_EQ(asked(), QStringList{QStringLiteral("当前单据未保存！要保存吗？")});
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->ExitDecided);
    seam::queueAnswer(QStringLiteral("myignore"));
    f->tbExit->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(p && !p->ExitDecided);
    EXPECT_EQ(rowsOf(QStringLiteral("桌子")), QStringLiteral("M1*2.0,M2*1.0"));
}

// A new template reads the materials' stock of the out store as a saved one does: the largest
// quantity is the same before the save as after reopening.
TEST_F(ProdTemplet, ANewTemplateReadsTheStockAsASavedOneDoes)
{
    RunEntryProc(QStringLiteral("ShowProdTemplet"), {QStringLiteral("'A'")}, QString());
    T* f = newest();
    ASSERT_TRUE(f);
    head(f, QStringLiteral("新桌"));
    ingredient(f, 1, "M1", "2");
    ingredient(f, 2, "M2", "1");
    EXPECT_EQ(f->MainGrid->GetCellByColID(T::ColStock, 1), QStringLiteral("20"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(T::ColStock, 2), QStringLiteral("10"));
    f->bbMaxQuantity->click();
    EXPECT_EQ(f->edtQuantity->text(), QStringLiteral("10"));
    shot(QStringLiteral("new-template-stock"));
    f->ExitDecided = true;
    f->close();
    QApplication::processEvents();
}
