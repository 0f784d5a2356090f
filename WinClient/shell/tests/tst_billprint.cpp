// Printing bills from the main window against a real server: two sale bills open as MDI children
// beside each other, each previewed and printed to PDF, print their own header values and rows
// only (never the other bill's, never the main window's title or status bar), under a title line
// and inside the page; previews count no print and a print counts once; a template saved for the
// form is found by the form's own caption whatever the main window is called; the bill's label
// menu prints one label per unit with its barcode, the ware list's labels carry theirs.
#include "../../bills/base/tests/helper_session.h"
#include "../../report/formprint/tests/helper_printcheck.h"
#include "BarcodeScan.h"
#include "ClientDataSet.h"
#include "LxPreviewForm.h"
#include "LxPrinter.h"
#include "LxPrinterWrapper.h"
#include "LxReport.h"
#include "MainWindow.h"
#include "TempHome.h"
#include "uBaseRecord.h"
#include "uBasicInfoList.h"
#include "uBill_SellBuy.h"
#include "uEntryProcs.h"
#include "uFormPrint.h"
#include "uPrintServer.h"
#include "uPrintTypes.h"
#include "uStringExGrid.h"
#include "uStartup.h"
#include "uSubsystems.h"
#include "uLocalSettings.h"
#include "uSysHelpers.h"
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTest>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

class BillPrint : public BillSessionTest
{
protected:
    void SetUp() override
    {
        SetExeDir(home.path());
        InitBranding();
        ApplyProgramIdentity({"Merxdesk"});
        BillSessionTest::SetUp();
        server.sql(QStringLiteral(
            "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', '华东文具'), ('C2', '00000', '西北百货');"
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '仓库K');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, BarCode, CostingMode) VALUES "
            "('W1', '00000', 'W1', '铅笔', '6901234567892', 0), ('W2', '00000', 'W2', '橡皮', '6909876543210', 0)"));
        ClearEntryProcs();
        InstallSubsystems();
    }
    void TearDown() override
    {
        seam::onAsk(nullptr);
        BillSessionTest::TearDown();
    }
    static TBaseRecord ware(const char* id, const QString& name)
    {
        TBaseRecord w;
        w.SelfID = QString::fromLatin1(id);
        w.CodeName = w.SelfID;
        w.LongName = name;
        return w;
    }
    // A sale bill of the client with rows of W1 and W2, its memo set.
    TfrmBillSellBuy* saleBill(const QString& client, const QString& name, const QString& memo, int rows)
    {
        auto* f = new TfrmBillSellBuy;
        f->ShowBill(115, 0, QLatin1Char('E'), QLatin1Char('B'));
        f->ClientID = client;
        f->Client_Edit->setText(name);
        f->StockID = QStringLiteral("K1");
        f->Stock_Edit->setText(QStringLiteral("仓库K"));
        f->Memo_Edit->setText(memo);
        for (int r = 1; r <= rows; ++r) {
            f->SetRowWare(r % 2 ? ware("W1", QStringLiteral("铅笔")) : ware("W2", QStringLiteral("橡皮")), r);
            f->MainGrid->SetCellByColID(BillColQuantity, r, QString::number(r));
            f->MainGrid->SetCellByColID(BillColPrice, r, QStringLiteral("2"));
            f->MainGrid->SetCellByColID(BillColSumTo, r, QString::number(2 * r));
        }
        f->CurRow = 1;
        f->CurCol = -1;
        return f;
    }
    static TPrintPopupMenu* menuOf(QMenu* m) { return dynamic_cast<TPrintPopupMenu*>(m); }
    static void click(TPrintPopupMenu* m, const char* item) { m->MenuClick(m->findChild<QAction*>(QString::fromLatin1(item))); }
    // Every text the preview's pages show, page by page, as the preview was asked to show them.
    QStringList previewTexts(TPrintPopupMenu* m, const char* item = "MenuPreview")
    {
        QStringList texts;
        seam::onAsk([&](const seam::ModalRequest& r) {
            if (r.kind != QLatin1String("Preview"))
                return;
            auto* f = qobject_cast<TLxPreviewForm*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
            if (!f || !f->Report())
                return;
            for (int i = 0; i < f->Report()->PageCount(); ++i) {
                TLxReport page;
                f->Report()->LoadPage(i, page);
                for (const TLxReportLine* l : page.Lines)
                    for (const TLxReportCell* c : l->Cells)
                        texts << (c->Text.startsWith(QLatin1Char('=')) ? c->ValueText : c->Text);
            }
        });
        seam::queueAnswer(0);
        click(m, item);
        seam::onAsk(nullptr);
        return texts;
    }
    // Prints with the menu and answers the PDF printer's message; the file it names.
    QString printToPdf(TPrintPopupMenu* m)
    {
        seam::takeAsked();
        seam::queueAnswer(QStringLiteral("myok"));
        click(m, "MenuPrint");
        for (const auto& r : seam::takeAsked()) {
            const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("PDF文件：\\s*(\\S+\\.pdf)")).match(r.text);
            if (match.hasMatch())
                return match.captured(1);
        }
        return QString();
    }
    static QString run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The main window after the start of work (logged in to the test server again, as the
    // login wizard would), so that its title and status bar are what a user has behind a bill.
    void startWork(TfrmMainWindow_RZ& w)
    {
        ShowLoginDialogProc = [this] { return testkit::logInClient(*dm, server); };
        w.resize(1280, 800);
        w.show();
        w.Timer1Timer();
        QCoreApplication::processEvents();
        ShowLoginDialogProc = nullptr;
    }
    int printCount(int billId)
    {
        return server.scalar(QStringLiteral("SELECT PrintCount FROM AAAAABG WHERE BillID = %1").arg(billId)).toInt();
    }
    testkit::TempHome home;
};

} // namespace

TEST_F(BillPrint, TwoSaleBillsEachPrintThemselvesInsideThePage)
{
    TfrmMainWindow_RZ w;
    startWork(w);
    w.setWindowTitle(QStringLiteral("《澄屿》网络版(Build 9.23)"));
    TfrmBillSellBuy* first = saleBill(QStringLiteral("C1"), QStringLiteral("华东文具"), QStringLiteral("FIRST-BILL-MEMO"), 2);
    TfrmBillSellBuy* second = saleBill(QStringLiteral("C2"), QStringLiteral("西北百货"), QStringLiteral("SECOND"), 3);
    w.AddMdiChild(first);
    w.AddMdiChild(second);
    QCoreApplication::processEvents();
    ASSERT_EQ(first->windowTitle(), QStringLiteral("销售出库单"));
    TPrintPopupMenu* menu = menuOf(second->PrintPopupMenu);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(PrintFormOf(second->MainGrid), second);

    const QStringList texts = previewTexts(menu);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), QStringLiteral("销售出库单"));   // the title line
    EXPECT_TRUE(texts.contains(QStringLiteral("SECOND")));
    EXPECT_TRUE(texts.contains(QStringLiteral("西北百货")));
    const QString all = texts.join(QLatin1Char('|'));
    EXPECT_FALSE(all.contains(QStringLiteral("FIRST-BILL-MEMO"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("华东文具")));
    EXPECT_FALSE(all.contains(QStringLiteral("网络版")));
    EXPECT_FALSE(all.contains(QStringLiteral("账套：")));
    EXPECT_EQ(texts.count(QStringLiteral("铅笔")), 2);   // rows 1 and 3 of this bill
    EXPECT_EQ(texts.count(QStringLiteral("橡皮")), 1);
    // Every visible grid column, and only those: a sale's arrivals column is a system column of
    // the type, neither shown nor printed.
    EXPECT_TRUE(texts.contains(QStringLiteral("单价")));
    EXPECT_FALSE(texts.contains(QStringLiteral("到货数量")));

    // Printed to PDF (no printer here): the other bill's own values, every word inside the page.
    if (!LxPrinter().PrinterNames.value(LxPrinter().PrinterIndex).contains(QStringLiteral("PDF")))
        GTEST_SKIP() << "a system printer is configured; the PDF checks need the PDF-file printer";
    const QString pdf = printToPdf(menuOf(first->PrintPopupMenu));
    ASSERT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
    EXPECT_TRUE(QFileInfo(pdf).absoluteFilePath().startsWith(QDir(home.path()).absolutePath()));   // the program folder
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString text = run(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("FIRST-BILL-MEMO"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("销售出库单")));
    EXPECT_FALSE(text.contains(QStringLiteral("SECOND")));
    const QString bbox = run(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const QRegularExpression page(QStringLiteral(R"x(<page width="([\d.]+)")x"));
    const double pageWidth = page.match(bbox).captured(1).toDouble();
    ASSERT_GT(pageWidth, 0);
    const QRegularExpression word(QStringLiteral(R"x(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)"[^>]*>([^<]*)</word>)x"));
    int words = 0;
    for (auto it = word.globalMatch(bbox); it.hasNext();) {
        const auto m = it.next();
        ++words;
        EXPECT_LE(m.captured(2).toDouble(), pageWidth) << m.captured(3).toStdString();
    }
    EXPECT_GT(words, 10);
}

TEST_F(BillPrint, PreviewsCountNoPrintAndTheFormsTemplateIsFoundByItsOwnCaption)
{
    TfrmMainWindow_RZ w;
    startWork(w);
    TfrmBillSellBuy* bill = saleBill(QStringLiteral("C1"), QStringLiteral("华东文具"), QStringLiteral("保存后预览"), 1);
    w.AddMdiChild(bill);
    w.AddMdiChild(saleBill(QStringLiteral("C2"), QStringLiteral("西北百货"), QStringLiteral("旁边的单据"), 1));
    QCoreApplication::processEvents();
    ASSERT_GT(bill->SaveBill(1), 0);   // a draft, opened again from the store
    const int id = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG")).toInt();
    ASSERT_GT(id, 0);
    auto* saved = new TfrmBillSellBuy;
    saved->ShowBill(115, id, QLatin1Char('E'), QLatin1Char('B'));
    w.AddMdiChild(saved);
    QCoreApplication::processEvents();
    ASSERT_EQ(saved->BillID, id);
    TPrintPopupMenu* menu = menuOf(saved->PrintPopupMenu);
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(previewTexts(menu).isEmpty());
    EXPECT_EQ(printCount(id), 0);
    EXPECT_EQ(saved->edtPrintCount->text(), QStringLiteral("0"));

    // A template saved for the form: named by its caption, found again when the main window's
    // title changes.
    TLxReport custom;
    custom.AddLine(1, 300)->Cells[0]->Text = QStringLiteral("自定义的销售出库单样式");
    custom.Relayout();
    QString error;
    const QString folder = ReportFolder(&error);
    custom.SaveAs(QDir(folder).filePath(QStringLiteral("销售出库单(1).APT")));
    for (const char* title : {"《澄屿》网络版(Build 9.23)", "《澄屿》网络版(Build 9.24) - [销售出库单]"}) {
        w.setWindowTitle(QString::fromUtf8(title));
        EXPECT_TRUE(previewTexts(menu).contains(QStringLiteral("自定义的销售出库单样式"))) << title;
    }
    EXPECT_EQ(printCount(id), 0);
    // A print that reached the PDF file counts once.
    if (LxPrinter().PrinterNames.value(LxPrinter().PrinterIndex).contains(QStringLiteral("PDF"))) {
        EXPECT_FALSE(printToPdf(menu).isEmpty());
        EXPECT_EQ(printCount(id), 1);
        EXPECT_EQ(saved->edtPrintCount->text(), QStringLiteral("1"));
    }
}

TEST_F(BillPrint, TheBillsLabelMenuPrintsOneLabelPerUnitWithItsBarcode)
{
    TfrmMainWindow_RZ w;
    startWork(w);
    TfrmBillSellBuy* bill = saleBill(QStringLiteral("C1"), QStringLiteral("华东文具"), QStringLiteral("标签"), 2);   // 1 × W1, 2 × W2
    w.AddMdiChild(bill);
    w.AddMdiChild(saleBill(QStringLiteral("C2"), QStringLiteral("西北百货"), QStringLiteral("旁边"), 1));
    QCoreApplication::processEvents();
    TPrintPopupMenu* labels = menuOf(bill->pmBarCode);
    ASSERT_NE(labels, nullptr);
    bill->MainGrid->SetCellByColID(BillColBarcode, 1, QStringLiteral("6901234567892"));
    bill->MainGrid->SetCellByColID(BillColBarcode, 2, QStringLiteral("6909876543210"));
    QStringList codes;
    for (const QString& t : previewTexts(labels))
        if (t.startsWith(QStringLiteral("690")))
            codes << t;
    EXPECT_EQ(codes, QStringList({QStringLiteral("6901234567892"), QStringLiteral("6909876543210"), QStringLiteral("6909876543210")}));
}

// A bill saved and opened again prints the labels of a new one: each unit's label carries its
// ware's barcode, which a scanner reads off the printed page.
TEST_F(BillPrint, TheLabelsOfABillOpenedAgainCarryItsWaresBarcodes)
{
    server.sql(QStringLiteral("UPDATE AAAAAFT SET BarCode = '6901234567892' WHERE SelfID = 'W1';"
                              "UPDATE AAAAAFT SET BarCode = '6909876543210' WHERE SelfID = 'W2'"));
    TfrmMainWindow_RZ w;
    startWork(w);
    int draft = 0;
    {
        TfrmBillSellBuy* typed = saleBill(QStringLiteral("C1"), QStringLiteral("华东文具"), QStringLiteral("标签"), 2);   // 1 × W1, 2 × W2
        w.AddMdiChild(typed);
        ASSERT_EQ(typed->SaveBill(1), 2);
        draft = typed->SavedBillID;
        typed->close();
    }
    ASSERT_GT(draft, 0);
    w.AddMdiChild(saleBill(QStringLiteral("C2"), QStringLiteral("西北百货"), QStringLiteral("旁边"), 1));
    auto* bill = new TfrmBillSellBuy;
    bill->ShowBill(115, draft, QLatin1Char('E'), QLatin1Char('B'));
    w.AddMdiChild(bill);
    QCoreApplication::processEvents();
    ASSERT_EQ(bill->Rows[2].WareID, QStringLiteral("W2")) << "the draft opened again";
    QStringList shown;
    for (const QString& t : previewTexts(menuOf(bill->pmBarCode)))
        if (t.startsWith(QStringLiteral("690")))
            shown << t;
    EXPECT_EQ(shown, QStringList({QStringLiteral("6901234567892"), QStringLiteral("6909876543210"), QStringLiteral("6909876543210")}));
    if (!LxPrinter().PrinterNames.value(LxPrinter().PrinterIndex).contains(QStringLiteral("PDF")))
        GTEST_SKIP() << "a system printer is configured; the scan needs the PDF-file printer";
    if (!testkit::barcodeToolsPresent())
        GTEST_SKIP() << "pdftoppm and zbarimg are needed to read the labels";
    const QString pdf = printToPdf(menuOf(bill->pmBarCode));
    ASSERT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
    // Thirteen digits on the default label: read at the resolution of a label printer's output.
    EXPECT_EQ(testkit::decodeBarcodesInPdf(pdf, home.file(QStringLiteral("scan")), 300),
              QStringList({QStringLiteral("6901234567892"), QStringLiteral("6909876543210"), QStringLiteral("6909876543210")}));
    bill->LeaveDecided = true;
}

// The ware list's labels reach the label printer through the installed procedure, and their
// barcode column ("条码") feeds the default label's "商品条码".
TEST_F(BillPrint, TheWareListsLabelsCarryTheirBarcodes)
{
    ASSERT_TRUE(PrintBarcodeLabelsProc);
    TClientDataSet list;
    list.AddFieldDef(QStringLiteral("商品全名"), TFieldType::String, 100);
    list.AddFieldDef(QStringLiteral("条码"), TFieldType::String, 100);
    list.CreateDataSet();
    list.AppendRecord({QStringLiteral("铅笔"), QStringLiteral("6901234567892")});
    list.AppendRecord({QStringLiteral("橡皮"), QStringLiteral(" 6909876543210 ")});
    const auto labels = LabelDataWithBarcode(&list);
    ASSERT_EQ(labels->RecordCount(), 2);
    QStringList codes;
    for (labels->First(); !labels->Eof(); labels->Next())
        codes << labels->FieldValues(QStringLiteral("商品条码")).toString();
    EXPECT_EQ(codes, QStringList({QStringLiteral("6901234567892"), QStringLiteral("6909876543210")}));
    EXPECT_EQ(labels->FieldValues(QStringLiteral("商品全名")).toString(), QStringLiteral("橡皮"));
}

// The ware list's rows are marked as a user marks them (Ctrl+click adds a row, Shift+click a
// range) and 条码 prints the labels of the marked wares, in grid order whatever the order of the
// clicks; moving a row takes its mark along; a reload leaves only the current row marked.
TEST_F(BillPrint, TheWareListPrintsTheLabelsOfTheRowsMarkedWithCtrlAndShiftInGridOrder)
{
    if (!testkit::barcodeToolsPresent())
        GTEST_SKIP() << "pdftoppm or zbarimg is not installed";
    // Short codes: the default label's Code 39 of a 13-digit code is too fine for the scanner at
    // the resolution the pages are read back in.
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, BarCode, CostingMode) VALUES "
                              "('W3', '00000', 'W3', '尺子', '6903', 0);"
                              "UPDATE AAAAAFT SET BarCode = '6901' WHERE SelfID = 'W1';"
                              "UPDATE AAAAAFT SET BarCode = '6902' WHERE SelfID = 'W2'"));
    TfrmMainWindow_RZ w;
    startWork(w);
    TfrmBasicInfo* list = ShowBasicInfoList(308, QLatin1Char('P'), QStringLiteral("00000"), 0);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(ShowBasicInfoList(304, QLatin1Char('B'), QStringLiteral("00000"), 0), nullptr);   // a second list beside it
    w.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(list->parentWidget()));
    QCoreApplication::processEvents();
    TStringExGrid* g = list->MainGrid;
    QMap<QString, int> rowOf;
    for (int r = 1; list->RowFilled(r); ++r)
        rowOf[list->Link(3, r)] = r;
    ASSERT_EQ(rowOf.size(), 3);
    const auto codeOfRow = [&](int r) {
        return server.scalar(QStringLiteral("SELECT BarCode FROM AAAAAFT WHERE SelfID = ?"), {list->Link(3, r)}).toString();
    };
    QWidget* vp = g->viewport();
    const auto at = [&](int r) { return g->CellRect(2, r).center(); };
    const auto marked = [&] {
        QList<int> m;
        for (int r = 1; r < g->RowCount(); ++r)
            if (g->GetRowSelected(r))
                m << r;
        return m;
    };
    const auto printLabels = [&](const QString& scan) {
        seam::takeAsked();
        seam::queueAnswer(QVariantMap{{QStringLiteral("result"), 1}, {QStringLiteral("value"), QStringLiteral("1")}});
        seam::queueAnswer(QStringLiteral("myok"));   // where the PDF went
        list->tbBarCode->trigger();
        QString pdf;
        for (const auto& r : seam::takeAsked()) {
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("PDF文件：\\s*(\\S+\\.pdf)")).match(r.text);
            if (m.hasMatch())
                pdf = m.captured(1);
        }
        EXPECT_FALSE(pdf.isEmpty());
        return testkit::decodeBarcodesInPdf(pdf, home.file(scan));
    };

    // A plain click on the last row, Ctrl+click on the first: rows 1 and 3, printed 1 then 3.
    g->setFocus();
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, at(3));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, at(1));
    EXPECT_EQ(marked(), (QList<int>{1, 3}));
    EXPECT_EQ(printLabels(QStringLiteral("scan1")), (QStringList{codeOfRow(1), codeOfRow(3)}));

    // Ctrl+click again unmarks; Shift+click marks the range from the current row.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, at(1));
    EXPECT_EQ(marked(), (QList<int>{3}));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, at(1));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, at(2));
    EXPECT_EQ(marked(), (QList<int>{1, 2}));
    EXPECT_EQ(printLabels(QStringLiteral("scan2")), (QStringList{codeOfRow(1), codeOfRow(2)}));

    // Row moving still works, and the mark goes with its row: row 1 dragged below row 3.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, at(1));
    const QString first = list->Link(3, 1);
    const QPoint grip = g->CellRect(0, 1).center();
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, grip);
    QMouseEvent move(QEvent::MouseMove, QPointF(g->CellRect(0, 3).center()), vp->mapToGlobal(QPointF(g->CellRect(0, 3).center())),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, g->CellRect(0, 3).center());
    EXPECT_EQ(list->Link(3, 3), first);
    EXPECT_EQ(marked(), (QList<int>{3}));
    EXPECT_EQ(printLabels(QStringLiteral("scan3")), (QStringList{codeOfRow(3)}));

    // A reload (list mode) keeps no mark of the rows it replaced but the current row's.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, at(1));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, at(3));
    list->tbList->trigger();
    EXPECT_EQ(marked(), QList<int>{g->Row()});

    // A double click on a ware still opens that ware.
    QStringList opened;
    SetBasicEditor(QLatin1Char('P'), [&](TBasicEditorCall& c) {
        opened << c.RecordID;
        return false;
    });
    const QString second = list->Link(3, 2);
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, at(2));   // the first click of the two
    QTest::mouseDClick(vp, Qt::LeftButton, Qt::NoModifier, at(2));
    EXPECT_EQ(opened, QStringList{second});
    ClearEntryProcs();
    InstallSubsystems();
}

// The client list, wider than the page, previewed from its own window in the main window beside
// the ware list: every line of the preview's pages lies inside the page, every caption shows
// whole (wrapped where its column is narrow, never narrower than one character), and the title
// is the list's own, without the screen's quick filter.
TEST_F(BillPrint, AWideListPreviewsInsideThePageWithWholeCaptions)
{
    TfrmMainWindow_RZ w;
    startWork(w);
    ASSERT_NE(ShowBasicInfoList(308, QLatin1Char('P'), QStringLiteral("00000"), 0), nullptr);
    TfrmBasicInfo* list = ShowBasicInfoList(304, QLatin1Char('B'), QStringLiteral("00000"), 0);
    ASSERT_NE(list, nullptr);
    w.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(list->parentWidget()));
    QCoreApplication::processEvents();
    int visible = 0;
    for (int c = 1; c < list->MainGrid->ColCount(); ++c)
        visible += list->MainGrid->ColWidths(c) > 0 && !list->MainGrid->Cells(c, 0).trimmed().isEmpty() ? 1 : 0;
    ASSERT_GT(visible, 12) << "the list is not wide enough to test the fitting";
    TPrintPopupMenu* m = menuOf(list->PrintPopupMenu);
    ASSERT_NE(m, nullptr);
    int pages = 0, headers = 0;
    QStringList outside, cut, texts;
    seam::onAsk([&](const seam::ModalRequest& r) {
        if (r.kind != QLatin1String("Preview"))
            return;
        auto* f = qobject_cast<TLxPreviewForm*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
        if (!f || !f->Report())
            return;
        pages = f->Report()->PageCount();
        for (int i = 0; i < pages; ++i) {
            TLxReport page;
            f->Report()->LoadPage(i, page);
            const int right = page.PageWidthPx - page.RightMarginPx;
            for (const TLxReportLine* l : page.Lines) {
                if (!l->Cells.empty() && l->Cells.back()->Left + l->Cells.back()->Width > right + 1)
                    outside << QStringLiteral("page %1: %2 > %3").arg(i).arg(l->Cells.back()->Left + l->Cells.back()->Width).arg(right);
                for (const TLxReportCell* c : l->Cells) {
                    texts << (c->Text.startsWith(QLatin1Char('=')) ? c->ValueText : c->Text);
                    if (c->BackColor != 0xD8E0E0 || c->Text.isEmpty() || c->Text.startsWith(QLatin1Char('=')))
                        continue;
                    ++headers;
                    if (!CaptionShowsWhole(l, c))
                        cut << c->Text;
                }
            }
        }
        const QString dir = qEnvironmentVariable("MERX_SHOTS");
        if (!dir.isEmpty()) {
            f->resize(1100, 900);
            f->show();
            QCoreApplication::processEvents();
            f->grab().save(dir + QStringLiteral("/list_preview.png"));
        }
    });
    seam::queueAnswer(0);
    click(m, "MenuPreview");
    seam::onAsk(nullptr);
    ASSERT_GE(pages, 1);
    EXPECT_GE(headers, visible);
    EXPECT_TRUE(outside.isEmpty()) << outside.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("基本信息-往来单位"))) << texts.mid(0, 5).join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(texts.join(QString()).contains(QStringLiteral("快速过滤")));
    EXPECT_TRUE(texts.contains(QStringLiteral("华东文具")));

    // On paper (the PDF-file printer): the page turned across, every word of the list on it.
    if (!LxPrinter().PrinterNames.value(LxPrinter().PrinterIndex).contains(QStringLiteral("PDF")))
        GTEST_SKIP() << "a system printer is configured; the PDF checks need the PDF-file printer";
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString pdf = printToPdf(m);
    ASSERT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
    const QString bbox = run(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral(R"x(<page width="([\d.]+)" height="([\d.]+)")x")).match(bbox);
    const double pageWidth = size.captured(1).toDouble();
    ASSERT_GT(pageWidth, 0);
    EXPECT_GT(pageWidth, size.captured(2).toDouble()) << "the wide list is printed across the page";
    const QRegularExpression word(QStringLiteral(R"x(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)"[^>]*>([^<]*)</word>)x"));
    QStringList words;
    for (auto it = word.globalMatch(bbox); it.hasNext();) {
        const auto w = it.next();
        words << w.captured(3);
        EXPECT_LE(w.captured(2).toDouble(), pageWidth) << w.captured(3).toStdString();
    }
    // (pdftotext reads a wrapped name a character a word, and some characters as their radicals)
    EXPECT_TRUE(words.join(QString()).contains(QStringLiteral("西北百货"))) << words.join(QLatin1Char(' ')).toStdString();
}

// The print server opens today's unprinted sale bills through the real dispatcher, which loads
// each into its form, prints it with its own print menu onto the PDF printer and closes it; each
// bill prints once, and a bill only previewed before is printed all the same.
TEST_F(BillPrint, ThePrintServerPrintsRealBillFormsOnce)
{
    if (!LxPrinter().PrinterNames.value(LxPrinter().PrinterIndex).contains(QStringLiteral("PDF")))
        GTEST_SKIP() << "a system printer is configured; the PDF checks need the PDF-file printer";
    TfrmMainWindow_RZ w;
    startWork(w);
    QList<int> ids;
    for (const char* memo : {"服务器打印一", "服务器打印二"}) {
        TfrmBillSellBuy* bill = saleBill(QStringLiteral("C1"), QStringLiteral("华东文具"), QString::fromUtf8(memo), 1);
        w.AddMdiChild(bill);
        ASSERT_GT(bill->SaveBill(1), 0);
        ids << server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG")).toInt();
        if (ids.size() == 1)
            EXPECT_FALSE(previewTexts(menuOf(bill->PrintPopupMenu)).isEmpty());
    }
    EXPECT_EQ(printCount(ids[0]), 0);
    TfrmEditPrintServerSet d;
    for (int i = 0; i < d.clbBillTypeList->count(); ++i)
        if (d.clbBillTypeList->item(i)->data(Qt::UserRole).toInt() == 115)
            d.clbBillTypeList->item(i)->setCheckState(Qt::Checked);
    d.TimerAutoPrintTimer();
    d.TimerAutoPrintTimer();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.Skipped().isEmpty());
    for (int id : ids)
        EXPECT_EQ(printCount(id), 1) << id;
    const QStringList pdfs = QDir(home.file(QStringLiteral("pdf"))).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    EXPECT_EQ(pdfs.size(), 2);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty() || pdfs.size() != 2)
        return;
    QStringList memos;
    for (const QString& f : pdfs) {
        const QString text = run(pdftotext, {home.file(QStringLiteral("pdf/") + f), QStringLiteral("-")});
            for (const char* memo : {"服务器打印一", "服务器打印二"})
            if (text.contains(QString::fromUtf8(memo)))
                memos << QString::fromUtf8(memo);
    }
    memos.sort();
    EXPECT_EQ(memos, QStringList({QStringLiteral("服务器打印一"), QStringLiteral("服务器打印二")}));
}
