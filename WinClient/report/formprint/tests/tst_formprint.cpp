// Form printing: template names, the form's data, generated templates, and the print menu with
// its settings file, on real widgets (offscreen) and real files.
#include "ClientDataSet.h"
#include "LxDataList.h"
#include "LxPrinter.h"
#include "LxPrinterWrapper.h"
#include "LxReport.h"
#include "LxStyles.h"
#include "TempHome.h"
#include "uFormPrint.h"
#include "uIniFile.h"
#include "uPrintMenu.h"
#include "uPrintProcs.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QDialog>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// Gives each test its own home folder as the program folder, so the templates and the settings
// file are real files that no other test sees. Modal boxes are scripted: a test queues answers
// before the step that opens a box and afterwards collects what was asked with takeAsked.
class FormPrint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetExeDir(home.path());
        seam::scriptModal(true);
        // Empties the list of requests, so that a test counts only the boxes it caused itself.
        seam::takeAsked();
    }
    // The preview and design procedures are globals, and tests install lambdas that capture their
    // locals by reference. Left in place, such a lambda would be called after those locals are
    // gone.
    void TearDown() override
    {
        seam::scriptModal(false);
        PreviewReportProc = nullptr;
        DesignReportProc = nullptr;
    }
    testkit::TempHome home;
};

// A small form: a labelled edit, a date, a check box, a hidden-but-printed field, a field inside
// a panel that is not printed, and a grid.
struct TestForm : QWidget
{
    TestForm()
    {
        // The leading blank and the bracketed part are there to be stripped: templates and
        // settings of this form go under 销售单.
        setWindowTitle(QStringLiteral(" 销售单【新单】"));
        resize(640, 400);
        // Builds the object name from the position, for example lbl1010 for the label at 10, 10,
        // so names stay distinct as long as the joined coordinates do.
        auto label = [this](const QString& text, int x, int y, int w) {
            auto* l = new QLabel(text, this);
            l->setObjectName(QStringLiteral("lbl") + QString::number(x) + QString::number(y));
            l->setGeometry(x, y, w, 20);
            return l;
        };
        label(QStringLiteral("单位"), 10, 10, 40);
        client = new QLineEdit(QStringLiteral("华东文具"), this);
        client->setObjectName(QStringLiteral("edtClient"));
        client->setGeometry(52, 10, 120, 20);   // 2 pixels right of its label
        QLabel* dl = label(QStringLiteral("日期"), 200, 10, 40);
        date = new QDateEdit(QDate(2026, 3, 4), this);
        date->setObjectName(QStringLiteral("deDate"));
        date->setGeometry(300, 10, 100, 20);     // far from its label: named through the buddy
        dl->setBuddy(date);
        // Has no label beside it; its own text serves as the field name in the main data.
        check = new QCheckBox(QStringLiteral("已审核"), this);
        check->setObjectName(QStringLiteral("cbChecked"));
        check->setGeometry(420, 10, 80, 20);
        check->setChecked(true);
        label(QStringLiteral("备注"), 10, 40, 40);
        hidden = new QLineEdit(QStringLiteral("隐藏但打印"), this);
        hidden->setObjectName(QStringLiteral("edtMemo"));
        hidden->setGeometry(52, 40, 120, 20);
        hidden->setProperty("Tag", 112);
        hidden->hide();
        panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("pnlSecret"));
        panel->setGeometry(200, 40, 200, 24);
        // The Tag is on the panel and not on the edit inside it, so leaving out 成本 depends on
        // looking at a field's parents too.
        panel->setProperty("Tag", 150);
        auto* pl = new QLabel(QStringLiteral("成本"), panel);
        pl->setObjectName(QStringLiteral("lblCost"));
        pl->setGeometry(0, 2, 40, 20);
        auto* cost = new QLineEdit(QStringLiteral("9.99"), panel);
        cost->setObjectName(QStringLiteral("edtCost"));
        cost->setGeometry(42, 2, 100, 20);
        grid = new TStringExGrid(this);
        grid->setObjectName(QStringLiteral("MainGrid"));
        grid->setGeometry(10, 80, 600, 200);
        // Column 0 has an empty caption. The last caption is twenty characters long, which is more
        // than a data set field name keeps here.
        grid->InitColumns(5, {}, {QStringLiteral(""), QStringLiteral("商品名称"), QStringLiteral("数量"), QStringLiteral("备注"),
                                  QStringLiteral("这是一个非常非常非常非常长的列标题文字啊")});
        grid->GridCols()->Items(2)->SetDataTypePro(dpDecimal);
        grid->SetRowCount(5);
        // The column comes first, then the row. Row 0 holds the captions; rows 1 and 3 get real
        // content, row 2 only a zero, and row 4 stays empty.
        grid->SetCells(1, 1, QStringLiteral("铅笔"));
        grid->SetCells(2, 1, QStringLiteral("3"));
        grid->SetCells(2, 2, QStringLiteral("0"));   // only a zero: left out
        grid->SetCells(3, 3, QStringLiteral("只有备注"));
        grid->SetCells(4, 3, QStringLiteral("长"));
        // Showing the form makes its children visible except the memo field: Qt keeps a child
        // hidden once hide() was called on it explicitly.
        show();
    }
    QLineEdit *client, *hidden;
    QDateEdit* date;
    QCheckBox* check;
    QWidget* panel;
    TStringExGrid* grid;
};

} // namespace

TEST_F(FormPrint, TemplateNamesAndTheReportFolderWhateverItsCase)
{
    EXPECT_EQ(PrintCaptionKey(QStringLiteral("  商品条码打印【甲】 ")), QStringLiteral("商品条码打印"));
    // The folder is created in capitals on purpose. ReportFolder has to find it and return the
    // spelling on disk, since on a case-sensitive file system another spelling would be another
    // folder.
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("REPORT")));
    QString error;
    const QString folder = ReportFolder(&error);
    EXPECT_EQ(folder, home.path() + QStringLiteral("/REPORT/"));
    // The file name is the caption key, then 条码打印 in bar code mode, then the style number in
    // parentheses. With the last argument true, (模板) takes the place of the number, whatever
    // number is passed.
    EXPECT_EQ(QFileInfo(TemplateFileName(folder, QStringLiteral("X【Y】"), fmQuery, 3, false)).fileName(), QStringLiteral("X(3).APT"));
    EXPECT_EQ(QFileInfo(TemplateFileName(folder, QStringLiteral("X"), fmBarCode, 3, false)).fileName(),
              QStringLiteral("X条码打印(3).APT"));
    EXPECT_EQ(QFileInfo(TemplateFileName(folder, QStringLiteral("X"), fmBill, 1, true)).fileName(), QStringLiteral("X(模板).APT"));
    // An existing file wins over the composed name: x(2).apt is returned where X(2).APT would have
    // been built.
    home.write(QStringLiteral("REPORT/x(2).apt"), "x");
    EXPECT_EQ(QFileInfo(TemplateFileName(folder, QStringLiteral("X"), fmQuery, 2, false)).fileName(), QStringLiteral("x(2).apt"));
}

TEST_F(FormPrint, MainDataTakesPrintableFieldsByTheirCaptions)
{
    TestForm f;
    // The second argument is the operator's name, which becomes the field 操作员 next to the fields
    // read from the form.
    auto ds = FormMainData(&f, QStringLiteral("张三"));
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldValues(QStringLiteral("单位")).toString(), QStringLiteral("华东文具"));
    EXPECT_EQ(ds->FieldValues(QStringLiteral("日期")).toString(), QStringLiteral("2026-03-04"));
    EXPECT_EQ(ds->FieldValues(QStringLiteral("已审核")).toString(), QStringLiteral("√"));
    EXPECT_EQ(ds->FieldValues(QStringLiteral("备注")).toString(), QStringLiteral("隐藏但打印"));
    EXPECT_EQ(ds->FieldValues(QStringLiteral("操作员")).toString(), QStringLiteral("张三"));
    EXPECT_EQ(ds->FindField(QStringLiteral("成本")), nullptr);   // inside a panel with Tag 150
    f.check->setChecked(false);
    // An unchecked box gives a full-width blank and not an empty text. The data set is built anew
    // because it holds the values of the moment it was made.
    EXPECT_EQ(FormMainData(&f, QString())->FieldValues(QStringLiteral("已审核")).toString(), QStringLiteral("　"));
}

TEST_F(FormPrint, GridRowsSkipBlankOnesAndLongCaptionsAreCut)
{
    TestForm f;
    auto ds = GridToDataSet(f.grid);
    ASSERT_EQ(ds->RecordCount(), 2);   // row 2 holds only a zero
    // The first fourteen characters of the caption remain, followed by ~1. Cells of that column
    // are reachable under this shortened name only, as the last check shows.
    const QString longName = QStringLiteral("这是一个非常非常非常非常长的~1");
    ASSERT_NE(ds->FindField(longName), nullptr);
    ds->First();
    EXPECT_EQ(ds->FieldValues(QStringLiteral("商品名称")).toString(), QStringLiteral("铅笔"));
    EXPECT_DOUBLE_EQ(ds->FieldValues(QStringLiteral("数量")).toDouble(), 3);
    ds->Next();
    EXPECT_EQ(ds->FieldValues(QStringLiteral("备注")).toString(), QStringLiteral("只有备注"));
    EXPECT_EQ(ds->FieldValues(longName).toString(), QStringLiteral("长"));
}

TEST_F(FormPrint, GeneratedTemplatesFollowTheFormAndTheMode)
{
    TestForm f;
    TLxReport bill, query;
    // The same form is built in both modes, so any difference between the two reports comes from
    // the mode alone.
    BuildFormTemplate(bill, &f, fmBill);
    BuildFormTemplate(query, &f, fmQuery);
    auto* style = dynamic_cast<TLxStylerList*>(query.Style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->DataListDt, QStringLiteral("明细数据"));   // the grid has no hint
    // RptDt is the index of the grid's data line. It must be checked before use, because a
    // negative value cast to size_t would index far outside Lines.
    ASSERT_GE(style->RptDt, 0);
    const TLxReportLine* data = query.Lines[size_t(style->RptDt)];
    EXPECT_EQ(data->Cells[0]->Text, QStringLiteral("=明细数据.商品名称"));
    EXPECT_EQ(data->Cells[0]->GetBorder(1).Style, psSolid);
    // Uses the index found in the query report for the bill as well, which relies on both modes
    // laying out their lines in the same order. The border is solid in a query and dotted in a
    // bill.
    EXPECT_EQ(bill.Lines[size_t(style->RptDt)]->Cells[1]->GetBorder(1).Style, psDot);
    // line 0: the title, the form's caption key in 宋体 16 bold, centred, no lines
    const TLxReportCell* title = bill.Lines[0]->Cells[0];
    ASSERT_EQ(bill.Lines[0]->Cells.size(), 1u);
    EXPECT_EQ(title->Text, QStringLiteral("销售单"));
    EXPECT_EQ(title->HAlign, 1);
    EXPECT_EQ(title->LogFont.Weight, 700);
    EXPECT_EQ(title->LogFont.FaceName(), QStringLiteral("宋体"));
    EXPECT_FALSE(title->HasBorder(1));
    // the first row: label, field, label, date (a check box takes no cell)
    EXPECT_EQ(query.Lines[1]->Cells[0]->Text, QStringLiteral("单位"));
    // A leading = marks an expression: the list name, a dot, and the field name that FormMainData
    // took from the label. Renaming the list in one place only would leave the template without
    // its values.
    EXPECT_EQ(query.Lines[1]->Cells[1]->Text, QStringLiteral("=主项数据.单位"));
    EXPECT_FALSE(query.Lines[1]->Cells[1]->HasBorder(1));
    EXPECT_TRUE(bill.Lines[1]->Cells[1]->HasBorder(1));
    // every line lies within the printable width; labels are as wide as their captions need
    const int right = bill.PageWidthPx - bill.RightMarginPx;
    for (const TLxReportLine* l : bill.Lines)
        EXPECT_LE(l->Cells.back()->Left + l->Cells.back()->Width, right + 1) << l->Index;
    EXPECT_EQ(bill.Lines[1]->Cells[0]->Width, 6 * 4 + 12);
    EXPECT_TRUE(query.TwoPass);
    EXPECT_EQ(query.Lines.back()->Cells[2]->Text, QStringLiteral("=页码#"));

    TLxReport label;
    BuildBarcodeTemplate(label);
    ASSERT_EQ(label.Lines.size(), 1u);
    // The class name is a C string, so EXPECT_STREQ compares the characters; EXPECT_EQ would
    // compare the pointers.
    EXPECT_STREQ(label.Lines[0]->Cells[0]->ClassName(), "TLxBarC");
    EXPECT_EQ(label.Lines[0]->Cells[0]->Text, QStringLiteral("=商品条码打印.商品条码"));
}

// A bill's head row crowded with short labels and fields: each field's cell still holds its value
// whole in the field's font (the date and the bill number are never cut), as long as the line
// has the room.
TEST_F(FormPrint, AFieldsCellHoldsItsValueInACrowdedRow)
{
    QWidget f;
    f.setWindowTitle(QStringLiteral("销售单"));
    f.resize(900, 200);
    const QStringList captions{QStringLiteral("单据编号"), QStringLiteral("录单日期"), QStringLiteral("往来单位"), QStringLiteral("仓库"),
                               QStringLiteral("经手人")};
    const QStringList values{QStringLiteral("XSCKD-20261228-0001"), QString(), QStringLiteral("街坊便利店"), QStringLiteral("门店"),
                             QString()};
    QList<QWidget*> fields;
    // Every field is 56 pixels wide, far too narrow for a bill number of nineteen characters. A
    // template that merely copied the widget widths would therefore cut the value, which is the
    // case under test.
    for (int i = 0; i < captions.size(); ++i) {
        auto* l = new QLabel(captions[i], &f);
        l->setObjectName(QStringLiteral("lbl%1").arg(i));
        l->setGeometry(10 + i * 110, 10, 50, 20);
        QWidget* field;
        // The date field has no entry in values; the text it should print is written out in shown
        // below.
        if (i == 1) {
            auto* d = new QDateEdit(QDate(2026, 12, 28), &f);
            field = d;
        } else {
            field = new QLineEdit(values[i], &f);
        }
        field->setObjectName(QStringLiteral("fld%1").arg(i));
        field->setGeometry(62 + i * 110, 10, 56, 20);
        fields << field;
    }
    f.show();
    TLxReport bill;
    BuildFormTemplate(bill, &f, fmBill);
    ASSERT_GE(bill.Lines.size(), 2u);
    const TLxReportLine* row = bill.Lines[1];
    // Five captions give ten cells, label and field in turn, so the field of caption i is cell 2 *
    // i + 1. The loop below depends on this.
    ASSERT_EQ(row->Cells.size(), size_t(2 * captions.size()));
    const QStringList shown{values[0], QStringLiteral("2026-12-28"), values[2]};
    for (int i = 0; i < shown.size(); ++i) {
        const TLxReportCell* cell = row->Cells[size_t(2 * i + 1)];
        // Measured in the cell's own font and not the widget's, since the cell's font is the one
        // that prints.
        const int need = QFontMetrics(cell->LogFont.ToQFont()).horizontalAdvance(shown[i]);
        EXPECT_GE(cell->Width, need) << qPrintable(shown[i]);
    }
    const int right = bill.PageWidthPx - bill.RightMarginPx;
    EXPECT_LE(row->Cells.back()->Left + row->Cells.back()->Width, right + 1);
}

// Walks one menu through its states in order, and later steps depend on earlier ones: the style
// chosen first decides which template file is removed at the end, and the count of after-print
// calls runs through the whole test.
TEST_F(FormPrint, MenuKeepsTheStyleAndVetoesAndReportsWhetherAJobFinished)
{
    TestForm f;
    TFormPrintMenu menu(&f, fmQuery);
    int after = 0;
    // Starts as true, so the first check for false proves that the hook really set it.
    bool finished = true;
    bool allow = false;
    menu.OnBeforePrint = [&](TPrintPopupMenu*) { return allow; };
    menu.OnAfterPrint = [&](TPrintPopupMenu*, bool done) { ++after, finished = done; };
    menu.RebuildStyleMenu();
    ASSERT_EQ(menu.StyleMenu()->actions().size(), 7);   // five styles, a line, the setup
    EXPECT_EQ(menu.StyleMenu()->actions()[0]->text(), QStringLiteral("打印样式（1）"));
    EXPECT_EQ(menu.StyleNo(), 1);

    // A style chosen while select-then-print is off: kept, nothing else happens.
    menu.MenuClick(menu.StyleMenu()->actions()[2]);
    // Style numbers count from 1 and menu actions from 0, so action 2 is style 3. The choice is
    // written at once, under the form's caption key as section.
    EXPECT_EQ(menu.StyleNo(), 3);
    EXPECT_EQ(TIniFile(WinPrintFile(), WinPrintStyle()).ReadInteger(QStringLiteral("销售单"), QStringLiteral("PrintMenuIndex"), 0), 3);
    EXPECT_EQ(after, 0);

    // The veto stops everything, the after-print hook included.
    menu.MenuClick(nullptr);
    EXPECT_EQ(after, 0);

    // Allowed: preview without a preview installed says so; no job finished.
    allow = true;
    // The answer has to be queued before the click, because the message box opens and closes
    // inside MenuClick.
    seam::queueAnswer(QStringLiteral("myok"));
    menu.MenuClick(menu.findChild<QAction*>(QStringLiteral("MenuPreview")));
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(finished);
    // value(0) yields an empty request when nothing was asked, so the check fails instead of
    // reading past the end of the list.
    EXPECT_TRUE(seam::takeAsked().value(0).text.contains(QStringLiteral("预览")));

    // Preview through the installed procedure sees the form's data and the generated template.
    QStringList lists;
    PreviewReportProc = [&](TLxReport& r, QWidget*) {
        for (int i = 0; i < r.DataSets()->Count(); ++i)
            lists << r.DataSets()->Items(i)->DispName();
        // The procedure reports success, yet the job must not count as finished: a successful
        // preview is not a print.
        return true;
    };
    menu.MenuClick(menu.findChild<QAction*>(QStringLiteral("MenuPreview")));
    EXPECT_TRUE(lists.contains(QStringLiteral("主项数据")));
    EXPECT_TRUE(lists.contains(QStringLiteral("明细数据")));
    EXPECT_FALSE(finished);   // shown, not printed: no print to count
    // Printed from the preview's own print button: that is a print.
    PreviewReportProc = [&](TLxReport& r, QWidget*) {
        // Prepare has to come first, since the last page passed to LxPrintPages is taken from
        // PageCount.
        r.Prepare();
        TLxVirtualPrinter printer;
        LxPrintPages(r, printer, 0, r.PageCount() - 1, 1);
        return true;
    };
    menu.MenuClick(menu.findChild<QAction*>(QStringLiteral("MenuPreview")));
    EXPECT_TRUE(finished);
    // Three previews have brought the count to 3. Taking one off leaves 2, and the print attempt
    // below brings it back to 3.
    after -= 1;

    // Printing without a printer: no job finished.
    menu.MenuClick(nullptr);
    EXPECT_EQ(after, 3);
    EXPECT_FALSE(finished);

    // Restoring the default removes the style's template after the question.
    home.write(QStringLiteral("Report/销售单(3).APT"), "old");
    // Discards the requests of the earlier steps, so that the list read afterwards holds just the
    // two boxes of this click: the question and the success message. One answer is queued for
    // each.
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    menu.MenuClick(menu.findChild<QAction*>(QStringLiteral("MenuResume")));
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Report/销售单(3).APT"))));
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].text, QStringLiteral("成功恢复默认打印样式！"));
    // Nothing may be left in the queue; a leftover answer would mean that an expected box never
    // opened.
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

TEST_F(FormPrint, ADamagedTemplateIsReportedAndNothingPrints)
{
    TestForm f;
    // The number in the file name matches the style passed to PrintFormReport below. With another
    // number the damaged file would not be the one loaded.
    home.write(QStringLiteral("Report/销售单(1).APT"), "garbage, not a template");
    bool shown = false;
    // Assigns and returns in one step, so a call that should not happen leaves a trace in shown.
    PreviewReportProc = [&](TLxReport&, QWidget*) { return shown = true; };
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(PrintFormReport(&f, paPreview, 1, {}, {}, nullptr, fmQuery));
    EXPECT_FALSE(shown);
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("已损坏")));
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("Report/销售单(1).APT"))));   // left as it was
}

TEST_F(FormPrint, AGarbageSettingsFileIsReportedKeptAndNothingPrints)
{
    TestForm f;
    TFormPrintMenu menu(&f, fmQuery);
    bool asked = false, shown = false;
    menu.OnBeforePrint = [&](TPrintPopupMenu*) { return asked = true; };
    PreviewReportProc = [&](TLxReport&, QWidget*) { return shown = true; };
    const QByteArray garbage("\x00\x13\xff\xfe binary junk\x01\x02", 20);
    // The second content is readable text with a known key, but the key stands outside any
    // section. It has to be refused like the binary one, and not read as style 3.
    for (const QByteArray& bytes : {garbage, QByteArray("no section here\nPrintMenuIndex=3\n")}) {
        home.write(QStringLiteral("WinPrint.Dat"), bytes);
        seam::takeAsked();
        for (const char* item : {"MenuPreview", "MenuManner2", ""}) {
            // One answer per round covers both rebuilding the menu and the click, so the two
            // together may complain only once. Three rounds and the setup call make the four
            // messages counted below.
            seam::queueAnswer(QStringLiteral("myok"));
            menu.RebuildStyleMenu();
            menu.MenuClick(*item ? menu.findChild<QAction*>(QString::fromLatin1(item)) : nullptr);
        }
        seam::queueAnswer(QStringLiteral("myok"));
        EXPECT_FALSE(ShowPrintSetup(QStringLiteral("销售单")));
        const auto msgs = seam::takeAsked();
        ASSERT_EQ(msgs.size(), 4);
        for (const auto& m : msgs)
            EXPECT_TRUE(m.text.contains(QStringLiteral("打印设置文件已损坏"))) << m.text.toStdString();
        // The before-print hook must not have run either: the damaged file stops the job before
        // the form is asked for permission.
        EXPECT_FALSE(asked);
        EXPECT_FALSE(shown);
        QFile file(home.file(QStringLiteral("WinPrint.Dat")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes);   // left as it was
    }
    // Direct printing stops the same way.
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(PrintFormReport(&f, paPreview, 1, {}, {}, nullptr, fmQuery));
    EXPECT_FALSE(shown);
}

// The print setup keeps up to 99 styles: a count of 30 and the name of style 25 are written and
// read back by the menu.
TEST_F(FormPrint, SetupKeepsUpToNinetyNineStyles)
{
    int maximum = 0;
    // Acts as the user while the setup dialog is open: it finds the dialog among the top-level
    // windows, reads the limit and fills in the values. The answer queued below then accepts the
    // dialog. Requests of another kind are passed over.
    seam::onAsk([&](const seam::ModalRequest& r) {
        if (r.kind != QLatin1String("PrintSetup"))
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmPrintSetup")) {
                auto* count = w->findChild<QSpinBox*>(QStringLiteral("seCount"));
                maximum = count->maximum();
                count->setValue(30);
                w->findChild<QLineEdit*>(QStringLiteral("edtName25"))->setText(QStringLiteral("大标签"));
            }
    });
    seam::queueAnswer(int(QDialog::Accepted));
    EXPECT_TRUE(ShowPrintSetup(QStringLiteral("销售单")));
    // The hook captures maximum by reference and TearDown does not remove it, so it has to be
    // taken out here.
    seam::onAsk(nullptr);
    // The variable started at 0, so this also proves that the hook found the dialog.
    EXPECT_EQ(maximum, 99);
    const QStringList names = PrintStyleNames(QStringLiteral("销售单"));
    ASSERT_EQ(names.size(), 30);
    // The list counts from 0, which puts style 25 at index 24. Style 30 was given no name and gets
    // the default one with its number.
    EXPECT_EQ(names[24], QStringLiteral("大标签"));
    EXPECT_EQ(names[29], QStringLiteral("打印样式（30）"));
}
