/*
 * Builds and runs the report designer dialog: its menus, tool bars, formula bar, rulers, page tabs
 * and the sheet in the middle. Commands are QAction objects held in m_commands by name; a
 * triggered one may take an undo step, runs its lambda and then calls selectionChanged. In the
 * other direction selectionChanged copies the selected cell's state into the controls, with
 * m_updating set so that their handlers do not write it back. m_current is the cell the formula
 * bar belongs to; it can outlast the selection, so it is checked against the sheet before it is
 * written to. LxDesignReport ties this together: it obtains a document, opens it, runs the dialog
 * and detaches the document again.
 */
#include "LxDesigner.h"
#include "LxDesignDialogs.h"
#include "LxDesignWidgets.h"
#include "LxExprForm.h"
#include "LxCellEditors.h"
#include "LxCells.h"
#include "LxPrinter.h"
#include "LxStyleManager.h"
#include "LxFormatForm.h"
#include "LxPageOptions.h"
#include "LxPreviewForm.h"
#include "LxPrintDialog.h"
#include "LxPrinterWrapper.h"
#include "LxReportCtrl.h"
#include "LxRichForm.h"
#include "LxSettings.h"
#include "LxSheetController.h"
#include "uSeams.h"
#include "uAsk.h"
#include "uShowMsg.h"
#include <QAction>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QDesktopServices>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Each entry has to be a whole number followed by a percent sign, since the scale handler strips
// the sign and passes the number to SetZoom. The position of "100%" matters too: the constructor
// selects index 2 as the starting scale.
const QStringList kScales = {QStringLiteral("200%"), QStringLiteral("150%"), QStringLiteral("100%"),
                             QStringLiteral("75%"),  QStringLiteral("50%"),  QStringLiteral("25%")};
}

// Builds the dialog in an order that counts: commands are registered first, then tool bars and
// pop-up menus look them up by name, and refreshUndo and selectionChanged come last because they
// touch nearly all of it. m_core is built from m_view's sheet, so the class has to declare m_view
// before m_core: members are initialised in declaration order, whatever this list says.
TfrmDesignel::TfrmDesignel(QWidget* parent)
    : QDialog(parent), m_view(new TLxReportCtrl), m_core(m_view->Sheet())
{
    setWindowTitle(QStringLiteral("报表编辑器"));
    resize(1100, 760);
    m_view->Sheet().AutoStretch = true;
    m_view->setObjectName(QStringLiteral("LxReportCtrl1"));

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* menuBar = new QMenuBar(this);
    v->setMenuBar(menuBar);

    auto* standard = new QToolBar(this);
    auto* formatting = new QToolBar(this);
    standard->setToolButtonStyle(Qt::ToolButtonTextOnly);
    formatting->setToolButtonStyle(Qt::ToolButtonTextOnly);
    v->addWidget(standard);
    v->addWidget(formatting);

    auto* formulaBar = new QWidget(this);
    auto* fl = new QHBoxLayout(formulaBar);
    fl->setContentsMargins(4, 2, 4, 2);
    PanelPos = new QLabel(formulaBar);
    PanelPos->setMinimumWidth(110);
    auto* exprLabel = new QToolButton(formulaBar);
    exprLabel->setObjectName(QStringLiteral("BGetExpr"));
    exprLabel->setText(QStringLiteral("计算公式="));
    exprLabel->setToolTip(QStringLiteral("单击插入表达式"));
    exprLabel->setAutoRaise(true);
    auto* fieldButton = new QToolButton(formulaBar);
    fieldButton->setObjectName(QStringLiteral("SpeedButton2"));
    fieldButton->setText(QStringLiteral("字段"));
    fieldButton->setToolTip(QStringLiteral("插入数据字段"));
    fieldButton->setAutoRaise(true);
    auto* funcButton = new QToolButton(formulaBar);
    funcButton->setObjectName(QStringLiteral("SpeedButton3"));
    funcButton->setText(QStringLiteral("f(x)"));
    funcButton->setToolTip(QStringLiteral("插入函数"));
    funcButton->setAutoRaise(true);
    TextEd = new QLineEdit(formulaBar);
    TextEd->setObjectName(QStringLiteral("TextEd"));
    TextEd->setToolTip(QStringLiteral("按F2快速定位到该编辑框,缺省状态下所有键盘输入都会定位到此编辑框中"));
    fl->addWidget(PanelPos);
    fl->addWidget(exprLabel);
    fl->addWidget(fieldButton);
    fl->addWidget(funcButton);
    fl->addWidget(TextEd, 1);
    v->addWidget(formulaBar);

    // Design area: rulers above and at the left of the sheet, following its scrolling.
    auto* design = new QWidget(this);
    design->setObjectName(QStringLiteral("PanelDesig"));
    auto* dg = new QGridLayout(design);
    dg->setContentsMargins(0, 0, 0, 0);
    dg->setSpacing(0);
    auto* corner = new QLabel(QStringLiteral("mm"), design);
    corner->setAlignment(Qt::AlignCenter);
    corner->setFixedSize(24, 24);
    auto* hPanel = new QWidget(design);
    hPanel->setFixedHeight(24);
    auto* vPanel = new QWidget(design);
    vPanel->setFixedWidth(24);
    // The rulers are children of plain panels that have no layout. That lets placeRulers shift
    // them to negative positions as the sheet scrolls, while the panel clips what sticks out.
    HRuler = new TLxDesigRuler(hPanel);
    HRuler->setObjectName(QStringLiteral("HRuler"));
    VRuler = new TLxDesigRuler(vPanel);
    VRuler->setObjectName(QStringLiteral("VRuler"));
    VRuler->SetDirection(TLxDesigRuler::rdLeft);
    for (TLxDesigRuler* r : {HRuler, VRuler}) {
        r->SetUnits(TLxDesigRuler::ruMilli);
        r->SetScale(100);
        r->SetHairLine(true);
        r->SetHairLineStyle(TLxDesigRuler::hlsLine);
    }
    m_scroll = new QScrollArea(design);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The scroll area takes ownership of the view, which was created without a parent. The view is
    // therefore deleted with the dialog's child widgets, after the dialog's own members are gone.
    m_scroll->setWidget(m_view);
    dg->addWidget(corner, 0, 0);
    dg->addWidget(hPanel, 0, 1);
    dg->addWidget(vPanel, 1, 0);
    dg->addWidget(m_scroll, 1, 1);
    v->addWidget(design, 1);

    TabPages = new QTabBar(this);
    TabPages->setObjectName(QStringLiteral("TabPages"));
    TabPages->setShape(QTabBar::RoundedSouth);
    TabPages->setExpanding(false);
    TabPages->setContextMenuPolicy(Qt::CustomContextMenu);
    v->addWidget(TabPages);

    SBar = new QStatusBar(this);
    const int widths[4] = {120, 180, 180, 100};
    for (int i = 0; i < 4; ++i) {
        // Panel 0 shows the designer's caption, 1 the pointer position, 2 the page status and 3
        // the messages from m_core. The last one has the stretch factor, so it takes up the spare
        // width.
        SBarPanels[i] = new QLabel(SBar);
        SBarPanels[i]->setMinimumWidth(widths[i]);
        SBar->addWidget(SBarPanels[i], i == 3 ? 1 : 0);
    }
    SBarPanels[0]->setText(SysWords().DesignerCaption());
    v->addWidget(SBar);

    // Commands
    auto* file = menuBar->addMenu(QStringLiteral("文件(&F)"));
    auto* edit = menuBar->addMenu(QStringLiteral("编辑(&E)"));
    auto* table = menuBar->addMenu(QStringLiteral("表格(&T)"));
    auto* format = menuBar->addMenu(QStringLiteral("格式(&O)"));
    // Many lambdas below capture s by reference and run long after the constructor has returned.
    // That works because capturing a reference refers to the sheet itself and not to this local
    // name, so they stay valid as long as m_view lives.
    TLxSheetController& s = m_view->Sheet();
    add(file, "NewTable", QStringLiteral("新建表格(&N)"), QString(), [this] {
        if (!m_core.NewTableAllowed())
            return;
        TfrmLxNewTable d(this);
        int rows = 0, cols = 0;
        if (!d.Execute(&rows, &cols))
            return;
        // The argument order changes here: the dialog fills rows first and columns second, while
        // NewTable takes columns first.
        m_core.NewTable(cols, rows);
        refreshCaption();
    }, QKeySequence(QStringLiteral("Ctrl+N")));
    add(file, "FileOpen", QStringLiteral("打开(&O)"), QString(), [this] {
        m_core.Open();
        refreshCaption();
    }, QKeySequence(QStringLiteral("Ctrl+O")));
    add(file, "FileClose", QStringLiteral("关闭(&C)"), QString(), [this] {
        m_core.CloseDocument();
        refreshCaption();
    });
    add(file, "FileSave", QStringLiteral("保存(&S)"), QString(), [this] { m_core.SaveMenu(); },
        QKeySequence(QStringLiteral("Ctrl+S")));
    // A null menu puts the action on the dialog itself, for use on a tool bar or in a pop-up menu.
    // This one calls SaveToolbar, a different step from the SaveMenu behind the menu entry.
    add(nullptr, "BSave", QStringLiteral("保存"), QString(), [this] {
        m_core.SaveToolbar();
        refreshCaption();
    });
    add(file, "N27", QStringLiteral("另存为..."), QString(), [this] {
        m_core.SaveAs();
        refreshCaption();
    });
    file->addSeparator();
    add(file, "PageSetup", QStringLiteral("页面属性(&E)"), QString(), [this] {
        // Page setup, header and footer, and report style work on PageShown, the page of the
        // current tab, while preview and print take MainReport. The sheet is measured and laid out
        // again whatever the dialog's outcome, as its result is not looked at.
        LxPageSetup(*m_core.PageShown(), false);
        m_view->Sheet().UpdateSize();
        m_view->Sheet().RelayoutAll();
    });
    add(file, "N51", QStringLiteral("页眉页脚"), QString(), [this] {
        TLxReport* page = m_core.PageShown();
        if (LxEditHeadFoot(page->PageHeader, page->PageFooter, this))
            m_view->update();
    });
    add(file, "PrintPreivew", QStringLiteral("打印预览"), QString(), [this] {
        // A cell edit still open is ended first, so that the preview does not run beside a live
        // editor. Printing and the style dialog do the same.
        m_view->Sheet().EndEdit();
        LxPreviewReport(*m_core.MainReport(), this);
    });
    add(file, "PrintIt", QStringLiteral("打印"), QString(), [this] {
        m_view->Sheet().EndEdit();
        LxPrintWithDialog(*m_core.MainReport());
    }, QKeySequence(QStringLiteral("Ctrl+P")));
    add(file, "N37", QStringLiteral("报表样式"), QString(), [this] {
        m_view->Sheet().EndEdit();
        if (LxEditReportStyle(m_core.PageShown(), this))
            m_view->update();
    });
    add(file, "N28", QStringLiteral("打印当前设计格式"), QString(), [this] { printDesign(); });
    file->addSeparator();
    add(file, "FileExit", QStringLiteral("退出(&X)"), QString(), [this] { close(); });

    add(edit, "NUndo", QStringLiteral("撤消&U"), QString(), [this] { m_core.Undo(); });
    add(edit, "NRedo", QStringLiteral("重复&R"), QString(), [this] { m_core.Redo(); });
    edit->addSeparator();
    // No undo caption is passed here, so add() neither records a step nor checks the selection
    // before calling the sheet. Changes that the sheet announces itself reach m_core through
    // BeforeDocChange, connected further down.
    add(edit, "N60", QStringLiteral("复制"), QString(), [&s] { s.CopySelection(false); });
    add(edit, "N61", QStringLiteral("剪切"), QString(), [&s] { s.CopySelection(true); });
    add(edit, "N62", QStringLiteral("粘贴"), QStringLiteral("粘贴"), [&s] { s.Paste(); });
    add(edit, "N4", QStringLiteral("清除内容"), QString(), [&s] { s.ClearCells(); });
    add(nullptr, "BClear", QStringLiteral("清除内容"), QStringLiteral("清除内容"), [&s] { s.ClearCells(); });
    add(nullptr, "NPase", QStringLiteral("粘贴"), QString(), [&s] { s.Paste(); });
    add(nullptr, "NClear", QStringLiteral("清除内容"), QString(), [&s] { s.ClearCells(); });
    edit->addSeparator();
    add(edit, "N63", QStringLiteral("左面对齐"), QString(), [&s] { s.AlignEdges(false); });
    add(edit, "N64", QStringLiteral("右面对齐"), QString(), [&s] { s.AlignEdges(true); });

    add(table, "AddLine", QStringLiteral("添加行(&A)"), QStringLiteral("添加行"), [&s] { s.AddLine(); });
    add(table, "InsertLine", QStringLiteral("插入行(&I)"), QStringLiteral("插入行"), [&s] { s.InsertLine(); });
    add(table, "DeleteLine", QStringLiteral("删除行(&D)"), QStringLiteral("删除行"), [&s] { s.DeleteLines(); });
    table->addSeparator();
    add(table, "AddCell", QStringLiteral("添加单元格"), QStringLiteral("添加单元格"), [&s] { s.AppendCell(); });
    add(table, "InsertCell", QStringLiteral("插入单元格"), QStringLiteral("插入单元格"), [&s] { s.InsertCell(); });
    add(table, "DeleteCell", QStringLiteral("删除单元格"), QStringLiteral("删除单元格"), [&s] { s.DeleteCells(); });
    table->addSeparator();
    add(table, "N30", QStringLiteral("添加一列"), QStringLiteral("添加列"), [&s] { s.AppendColumn(); });
    add(table, "N26", QStringLiteral("插入一列"), QStringLiteral("插入列"), [&s] { s.InsertColumnBefore(); });
    add(table, "N31", QStringLiteral("删除一列"), QStringLiteral("删除列"), [&s] { s.DeleteColumn(); });
    add(nullptr, "N22", QStringLiteral("插入列"), QString(), [&s] { s.InsertColumnBefore(); });
    add(nullptr, "N23", QStringLiteral("添入列"), QString(), [&s] { s.AppendColumn(); });
    add(nullptr, "N48", QStringLiteral("删除列"), QString(), [&s] { s.DeleteColumn(); });

    // Format repeats of rows and areas.
    const auto rowSpan = [&s](int* first, int* last) {
        // Top and Bottom of the selection bounds are used as line indexes, both inclusive. The two
        // commands below pass an undo caption, so add() has already made sure that there is a
        // selection to measure.
        const TLxRect b = s.SelectionBounds();
        *first = b.Top;
        *last = b.Bottom;
    };
    // rowSpan is captured by value because it is a local of the constructor. The lines are
    // duplicated directly in the page, past the controller, so the edit is ended beforehand and
    // DocumentReplaced is called afterwards to make the controller catch up.
    add(format, "N33", QStringLiteral("向上套用所选行格式"), QStringLiteral("向上套用格式"), [this, &s, rowSpan] {
        int first = 0, last = 0;
        rowSpan(&first, &last);
        s.EndEdit();
        m_core.PageShown()->DuplicateLinesBefore(first, last, first);
        s.DocumentReplaced();
    });
    add(format, "N34", QStringLiteral("向下套用所选行格式"), QStringLiteral("向下套用格式"), [this, &s, rowSpan] {
        int first = 0, last = 0;
        rowSpan(&first, &last);
        s.EndEdit();
        m_core.PageShown()->DuplicateLinesAfter(first, last);
        s.DocumentReplaced();
    });
    // With a caption, add() would return silently when nothing is selected. Left empty, it lets
    // repeatArea run and show its own warning.
    add(format, "N65", QStringLiteral("向前套用所选区域格式"), QString(), [this] { repeatArea(true); });
    add(format, "N66", QStringLiteral("向后套用所选区域格式"), QString(), [this] { repeatArea(false); });
    format->addSeparator();

    add(format, "CombineCells", QStringLiteral("合并单元格(&C)"), QStringLiteral("合并单元格"), [&s] { s.MergeCells(); });
    add(format, "VSplitCell", QStringLiteral("纵向拆分单元格"), QStringLiteral("拆分单元格"), [&s] { s.UnmergeCell(); });
    auto* split = format->addMenu(QStringLiteral("拆分单元格(&L)"));
    add(format, "SplitCell", QStringLiteral("拆分单元格(&L)"), QString(), [this] { splitAcross(); });
    add(split, "N54", QStringLiteral("自动分割"), QString(), [this] { splitAcross(); });
    const char* names[] = {"N210", "N211", "N410", "N58"};
    const QString captions[] = {QStringLiteral("一分为二"), QStringLiteral("一分为三"), QStringLiteral("一分为四"),
                                QStringLiteral("一分为五")};
    // The loop index gives the number of parts: k = 0 is the "into two" entry and splits into 2, k
    // = 3 is the last and splits into 5. Captions and names have to stay in this order.
    for (int k = 0; k < 4; ++k)
        add(split, names[k], captions[k], QStringLiteral("横向拆分单元格"), [&s, k] { s.SplitCell(k + 2); });
    // Works on exactly one selected cell. The undo step is taken here, after the dialog has been
    // accepted, instead of through add(), so a cancelled dialog leaves no step behind.
    add(split, "N55", QStringLiteral("自定义分割..."), QString(), [this, &s] {
        if (s.SelectedCells().size() != 1)
            return;
        TLxVSplitForm d(this);
        int n = 0;
        if (!d.Execute(&n))
            return;
        m_core.RecordUndo(QStringLiteral("横向拆分单元格"));
        s.SplitCell(n);
    });
    auto* insert = menuBar->addMenu(QStringLiteral("插入(&I)"));
    auto* help = menuBar->addMenu(QStringLiteral("帮助(&H)"));
    help->menuAction()->setVisible(false);   // the Help menu is hidden; F1 still works
    add(help, "N10", QStringLiteral("帮助主题"), QString(), [] {
        const QString chm = LxProgramFolder() + QStringLiteral("/LxHelp.chm");
        if (!QFileInfo::exists(chm))
            LxShowInfo(QStringLiteral("没有找到LxHelp.chm文件,请将此文件复制到程序所在的文件夹下面!"));
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(chm));
    }, QKeySequence(Qt::Key_F1));
    add(help, "A1", QStringLiteral("关于..."), QString(), [this] {
        Tfrm_About about(this);
        about.Execute();
    });
    // Shared last step of the insert commands. They have run a modal dialog in between, so the
    // target cell is checked again before the undo step is taken. TextEd is filled with setText,
    // which does not emit textEdited, so writeFormula is not started by it.
    const auto putText = [this](const QString& undo, const QString& text) {
        TLxSheetController& sh = m_view->Sheet();
        if (text.isEmpty() || !m_current || !sh.ContainsCell(m_current))
            return;
        m_core.RecordUndo(undo);
        m_current->SetSourceText(text);
        TextEd->setText(text);
        sh.UpdateLayout();
        m_view->update();
    };
    add(insert, "N38", QStringLiteral("插入数据字段..."), QString(), [this, putText] {
        if (!m_view->Sheet().HasSelection())
            return;
        const QString field = LxPickField(m_core.PageShown(), this);
        // The first character tells the kinds of content apart: an apostrophe marks a data field,
        // an equals sign a variable, function or expression. The expression command below and
        // writeFormula test for the same two marks.
        if (!field.isEmpty())
            putText(QStringLiteral("插入数据字段"), QStringLiteral("'") + field);
    });
    add(insert, "N52", QStringLiteral("插入变量..."), QString(), [this, putText] {
        if (!m_view->Sheet().HasSelection())
            return;
        const QString v = LxPickVariable(m_core.PageShown(), this).trimmed();
        if (!v.isEmpty())
            putText(QStringLiteral("插入变量"), QStringLiteral("=") + v);
    });
    add(insert, "N40", QStringLiteral("插入函数..."), QString(), [this, putText] {
        if (!m_view->Sheet().HasSelection())
            return;
        const QString fn = LxPickFunction(m_core.PageShown(), this);
        if (!fn.isEmpty())
            putText(QStringLiteral("插入函数"), QStringLiteral("=") + fn);
    });
    add(insert, "N41", QStringLiteral("插入表达式..."), QString(), [this, putText] {
        if (!m_current || !m_view->Sheet().ContainsCell(m_current))
            return;
        // Takes the mark off so that the expression editor starts with the bare content: "=A+B"
        // becomes "A+B" and "'ds.name" becomes "ds.name". Plain text such as "Total" is no
        // expression, so the editor then starts empty.
        QString start = m_current->Text.trimmed();
        if (start.startsWith(QLatin1Char('\'')) || start.startsWith(QLatin1Char('=')))
            start = start.mid(1);
        else
            start.clear();
        const QString e = LxEditExpression(start, m_core.PageShown(), this);
        if (!e.isEmpty())
            putText(QStringLiteral("插入公式"), QStringLiteral("=") + e);
    });
    add(insert, "N43", QStringLiteral("插入图像..."), QString(), [this] { insertPicture(); });
    add(insert, "N8", QStringLiteral("插入图表..."), QString(), [this] {
        // A cell that is already a chart is left alone, because replaceKind would put a new cell
        // in its place.
        if (!m_current || !m_view->Sheet().ContainsCell(m_current) || QLatin1String(m_current->ClassName()) == "TLxChart")
            return;
        replaceKind(m_current, QStringLiteral("TLxChart"));
        m_view->update();
    });
    format->addSeparator();
    add(format, "BBold", QStringLiteral("加粗"), QStringLiteral("设置字体样式"), [this] {
        // Qt toggles a checkable action before it emits triggered, so isChecked() already gives
        // the wanted new state. applyFont gets an empty caption because add() has recorded the
        // step by then; passing one would record it twice.
        const bool on = m_commands.value(QStringLiteral("BBold"))->isChecked();
        applyFont([on](TLxLogFont& f) { f.Weight = on ? 700 : 400; }, QString());
    });
    add(format, "BItalic", QStringLiteral("斜体"), QStringLiteral("设置字体样式"), [this] {
        const bool on = m_commands.value(QStringLiteral("BItalic"))->isChecked();
        applyFont([on](TLxLogFont& f) { f.Italic = on ? 1 : 0; }, QString());
    });
    add(format, "BUnderline", QStringLiteral("下划线"), QStringLiteral("设置字体样式"), [this] {
        const bool on = m_commands.value(QStringLiteral("BUnderline"))->isChecked();
        applyFont([on](TLxLogFont& f) { f.Underline = on ? 1 : 0; }, QString());
    });
    const char* hal[] = {"BLeft", "BCenter", "BRight"};
    const QString halc[] = {QStringLiteral("左对齐"), QStringLiteral("水平居中"), QStringLiteral("右对齐")};
    // k is itself the alignment value: 0 left, 1 centre, 2 right. selectionChanged compares HAlign
    // with the same numbers, and the vertical loop below follows the same pattern with top, centre
    // and bottom.
    for (int k = 0; k < 3; ++k)
        add(format, hal[k], halc[k], QStringLiteral("设置对齐方式"), [&s, k] { s.SetHAlign(quint8(k)); });
    const char* val[] = {"BTop", "BVCenter", "BBottom"};
    const QString valc[] = {QStringLiteral("居上"), QStringLiteral("垂直居中"), QStringLiteral("居下")};
    for (int k = 0; k < 3; ++k)
        add(format, val[k], valc[k], QStringLiteral("设置对齐方式"), [&s, k] { s.SetVAlign(quint8(k)); });
    format->addSeparator();
    // The argument selects the mode in borders(): 0 all lines, 1 none, 2 the outer frame, 3 the
    // inner lines.
    add(format, "BAllBorders", QStringLiteral("所有框线"), QStringLiteral("设置边框"), [this] { borders(0); });
    add(format, "BRemoveBorders", QStringLiteral("无框线"), QStringLiteral("设置边框"), [this] { borders(1); });
    add(format, "BFrameBorders", QStringLiteral("外框线"), QStringLiteral("设置边框"), [this] { borders(2); });
    add(format, "BInsideBorders", QStringLiteral("内框线"), QString(), [this] { borders(3); });
    // The position in this array is the side number handed to borderLine, which uses it as array
    // index and as bit position. The names array there repeats this order, so the two have to
    // change together.
    const char* sides[] = {"BLeftBorder", "BTopBorder", "BHMidBorder", "BVMidBorder", "BRightBorder", "BBottomBorder"};
    const QString sideCaptions[] = {QStringLiteral("左框线"), QStringLiteral("上框线"), QStringLiteral("内部横框线"),
                                    QStringLiteral("内部竖框线"), QStringLiteral("右框线"), QStringLiteral("下框线")};
    for (int k = 0; k < 6; ++k)
        add(format, sides[k], sideCaptions[k], k == 4 ? QString() : QStringLiteral("设置边框"), [this, k] { borderLine(k); })
            ->setCheckable(true);
    add(format, "BStretch", QStringLiteral("自动调整字体大小"), QStringLiteral("设置文本控制方式"), [this, &s] {
        // The button is checkable, so its state here is already the new one: down sets wrap mode
        // 1, up sets 0. selectionChanged shows the button down when the cell's WrapMode is 1.
        s.SetWrapMode(m_commands.value(QStringLiteral("BStretch"))->isChecked() ? 1 : 0);
    })->setCheckable(true);
    add(format, "N42", QStringLiteral("单元格属性.."), QString(), [this, &s] {
        m_view->Sheet().EndEdit();
        // The dialog is given a recorder, so that the undo step can be taken from inside it with a
        // description of its choosing.
        if (LxCellFormat(s, [this](const QString& d) { m_core.RecordUndo(d); }, this))
            m_view->update();
    });
    add(format, "N49", QStringLiteral("行高"), QString(), [this, &s] {
        if (s.SelectedCells().empty())
            return;
        // h serves both ways: it enters the dialog as the height of the first selected cell's line
        // and comes back as the new height. The check above is needed because front() on an empty
        // selection is undefined.
        int h = s.GetLineHeight(s.SelectedCells().front()->Line->Index);
        TLxSetLinesHForm d(this);
        if (d.Execute(&h))
            s.SetLineHeight(h);
    });

    // These commands get their check state here, after registration, because the name lookup
    // yields null for an unknown name and the call would then go through a null pointer. A renamed
    // command has to be renamed in these lists as well.
    for (const char* n : {"BBold", "BItalic", "BUnderline", "BLeft", "BCenter", "BRight", "BTop", "BVCenter", "BBottom"})
        m_commands.value(QLatin1String(n))->setCheckable(true);

    // Toolbars
    for (const char* n : {"BSave", "FileOpen", "PrintPreivew", "PrintIt", "NUndo", "NRedo", "N61", "N60", "N62", "BClear",
                          "CombineCells", "VSplitCell", "SplitCell", "N37", "FileExit"})
        standard->addAction(m_commands.value(QLatin1String(n)));
    ScaleSelector = new QComboBox(this);
    ScaleSelector->addItems(kScales);
    // Set before currentTextChanged is connected further down, so choosing 100% here does not call
    // SetZoom.
    ScaleSelector->setCurrentIndex(2);
    ScaleSelector->setToolTip(QStringLiteral("Scale"));
    standard->addWidget(ScaleSelector);
    // The name and size boxes are not linked to each other with SetSizeBox. selectionChanged fills
    // both from the selection, and each one's OnClick changes its own property of the cells.
    FontSelector = new TLxFontBox(this);
    FontSelector->setObjectName(QStringLiteral("FontSelector"));
    FontSelector->setToolTip(QStringLiteral("字体名称"));
    FontSelector->setMinimumWidth(150);
    FontSelector->setMaximumWidth(180);
    SizeSelector = new TLxFontSizeBox(this);
    SizeSelector->setObjectName(QStringLiteral("SizeSelector"));
    SizeSelector->setToolTip(QStringLiteral("字体大小"));
    SizeSelector->setMinimumWidth(60);
    formatting->addWidget(FontSelector);
    formatting->addWidget(SizeSelector);
    for (const char* n : {"BBold", "BItalic", "BUnderline", "BLeft", "BCenter", "BRight", "BTop", "BVCenter",
                          "BBottom", "BStretch"})
        formatting->addAction(m_commands.value(QLatin1String(n)));
    BTextColor = new TLxColorToolButton(this);
    BTextColor->setObjectName(QStringLiteral("BTextColor"));
    BTextColor->setText(QStringLiteral("A"));
    BTextColor->setToolTip(QStringLiteral("字体颜色"));
    BTextColor->SetColor(0);
    BCellColor = new TLxColorToolButton(this);
    BCellColor->setObjectName(QStringLiteral("BCellColor"));
    BCellColor->setText(QStringLiteral("填"));
    BCellColor->setToolTip(QStringLiteral("填充颜色"));
    // These are starting colours. They last until a cell is selected, when selectionChanged
    // replaces them with the colours of that cell.
    BCellColor->SetColor(LxRgb(255, 255, 0));
    formatting->addWidget(BTextColor);
    formatting->addWidget(BCellColor);
    connect(BTextColor, &QToolButton::clicked, this, [this] { colorClick(BTextColor); });
    connect(BCellColor, &QToolButton::clicked, this, [this] { colorClick(BCellColor); });
    BTextColor->OnDropDown = [this] { colorDropDown(BTextColor); };
    BCellColor->OnDropDown = [this] { colorDropDown(BCellColor); };
    // The menu reuses the same action objects as the format menu, so check marks and enabled
    // states agree in both places without extra work.
    auto* borderMenu = new QMenu(this);
    for (const char* n : {"BAllBorders", "BRemoveBorders", "BFrameBorders", "BInsideBorders", "BLeftBorder", "BTopBorder",
                          "BHMidBorder", "BVMidBorder", "BRightBorder", "BBottomBorder"})
        borderMenu->addAction(m_commands.value(QLatin1String(n)));
    auto* borderButton = new QToolButton(this);
    borderButton->setDefaultAction(m_commands.value(QStringLiteral("BAllBorders")));
    borderButton->setMenu(borderMenu);
    borderButton->setPopupMode(QToolButton::MenuButtonPopup);
    formatting->addWidget(borderButton);

    // The colour popup under the colour buttons.
    PopupColors = new TLxPopupPanel(this);
    PopupColors->setObjectName(QStringLiteral("PopupColors"));
    auto* pv = new QVBoxLayout(PopupColors);
    pv->setContentsMargins(2, 2, 2, 2);
    Colors = new TLxColorBox(PopupColors);
    Colors->setObjectName(QStringLiteral("Colors"));
    Colors->SetShowAuto(false);
    Colors->setFixedSize(144, Colors->height());
    auto* custom = new QPushButton(QStringLiteral("自定义颜色"), PopupColors);
    custom->setObjectName(QStringLiteral("SpeedButton1"));
    pv->addWidget(Colors);
    pv->addWidget(custom);
    PopupColors->resize(150, Colors->height() + custom->sizeHint().height() + 10);
    // While the panel is open, the button's colour follows the colour box at once; the cells are
    // not touched yet. The IsPoppedUp test matters because colorDropDown calls SelectColor before
    // it opens the panel, and that must not recolour the button.
    Colors->OnChange = [this] {
        if (m_colorButton && PopupColors->IsPoppedUp())
            m_colorButton->SetColor(Colors->ActiveColor());
    };
    // Relies on OnChange having already stored the picked colour in the button: colorClick applies
    // the button's colour and does not ask the box.
    Colors->OnClick = [this] {
        PopupColors->ClosePopup();
        if (m_colorButton)
            colorClick(m_colorButton);
    };
    connect(custom, &QPushButton::clicked, this, [this] {
        // The panel is closed before the modal colour dialog opens, so that the popup does not
        // stay up beside it.
        PopupColors->ClosePopup();
        if (!m_colorButton)
            return;
        seam::ModalRequest req{QStringLiteral("ColorDialog"), QStringLiteral("颜色"), QString(), QString(), QString(),
                               {{QStringLiteral("color"), m_colorButton->Color()}}};
        // An invalid QVariant stands for a cancelled dialog, which leaves button and cells as they
        // were. A chosen colour travels as the integer made by LxRgb and goes through colorClick,
        // the same way as a pick from the box.
        const QVariant c = seam::askModal(req, [&]() -> QVariant {
            const QColor chosen = QColorDialog::getColor(LxColor(m_colorButton->Color()), this);
            return chosen.isValid() ? QVariant(LxRgb(chosen.red(), chosen.green(), chosen.blue())) : QVariant();
        });
        if (!c.isValid())
            return;
        m_colorButton->SetColor(c.toInt());
        colorClick(m_colorButton);
    });

    // The sheet's pop-up menu.
    m_popup = new QMenu(this);
    // NPase and NClear are separate actions from the ones in the edit menu, so selectionChanged
    // has to enable and disable them under their own names.
    for (const char* n : {"N60", "N61", "NPase", "NClear"})
        m_popup->addAction(m_commands.value(QLatin1String(n)));
    m_popup->addSeparator();
    auto* rowsMenu = m_popup->addMenu(QStringLiteral("行操作"));
    for (const char* n : {"AddLine", "InsertLine", "DeleteLine"})
        rowsMenu->addAction(m_commands.value(QLatin1String(n)));
    auto* cellsMenu = m_popup->addMenu(QStringLiteral("单元格操作"));
    for (const char* n : {"AddCell", "InsertCell", "DeleteCell"})
        cellsMenu->addAction(m_commands.value(QLatin1String(n)));
    auto* colsMenu = m_popup->addMenu(QStringLiteral("列操作"));
    for (const char* n : {"N22", "N23", "N48"})
        colsMenu->addAction(m_commands.value(QLatin1String(n)));
    m_popup->addSeparator();
    for (const char* n : {"N38", "N52", "N41", "N49", "N42"})
        if (QAction* a = m_commands.value(QLatin1String(n)))
            m_popup->addAction(a);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // The sheet handles the click first, then selectionChanged updates the commands, so that
        // the menu opens with enabled states and check marks that fit the selection. The position
        // arrives in view coordinates and has to be mapped to the screen.
        m_view->Sheet().ContextMenuAt(p);
        selectionChanged();
        m_popup->popup(m_view->mapToGlobal(p));
    });

    // Page tabs and their menu.
    auto* pagesPopu = new QMenu(this);
    add(pagesPopu, "N39", QStringLiteral("新增一页"), QString(), [this] {
        TDlgPgNew d(this);
        int parent = 0;
        QString name;
        // The dialog gets the page list and the current tab, and returns the parent page's number
        // and the new name. Cancelling creates nothing.
        if (d.Execute(m_core.PageList(), TabPages->currentIndex(), &parent, &name))
            m_core.NewPage(parent, name);
    });
    add(pagesPopu, "N46", QStringLiteral("删除当前页"), QString(), [this] { m_core.DeletePage(TabPages->currentIndex()); });
    add(pagesPopu, "N69", QStringLiteral("重命名..."), QString(), [this] {
        TDlgPgRename d(this);
        // name goes into the dialog as the present page name and comes out as the new one.
        QString name = m_core.PageShown()->PageName;
        if (d.Execute(&name))
            m_core.RenamePage(name);
    });
    connect(TabPages, &QWidget::customContextMenuRequested, this,
            [this, pagesPopu](const QPoint& p) { pagesPopu->popup(TabPages->mapToGlobal(p)); });
    // Fires for clicks on a tab and for index changes made in code. refreshTabs blocks the tab
    // bar's signals for that reason.
    connect(TabPages, &QTabBar::currentChanged, this, &TfrmDesignel::setPageFromTab);

    // The formula bar's buttons run the menu commands by name, so the checks and undo handling
    // stay in one place.
    connect(exprLabel, &QToolButton::clicked, this, [this] { Run(QStringLiteral("N41")); });
    connect(fieldButton, &QToolButton::clicked, this, [this] { Run(QStringLiteral("N38")); });
    connect(funcButton, &QToolButton::clicked, this, [this] { Run(QStringLiteral("N40")); });

    // Wiring
    s.OnSelectChange = [this](const std::vector<TLxReportCell*>&) { selectionChanged(); };
    // The signal comes before the sheet changes the document, so the recorded step still holds the
    // old state.
    connect(m_view, &TLxReportCtrl::BeforeDocChange, this, [this](const QString& d) { m_core.RecordUndo(d); });
    m_core.OnPagesChanged = [this] { refreshTabs(); };
    m_core.OnUndoChanged = [this] { refreshUndo(); };
    m_core.OnStatus = [this](const QString& t) { SBarPanels[3]->setText(t); };
    // "75%" loses its percent sign and becomes 75. Text that is not a whole number after that is
    // ignored and the zoom stays as it is.
    connect(ScaleSelector, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        bool ok = false;
        const int z = QString(t).remove(QLatin1Char('%')).toInt(&ok);
        if (ok)
            m_view->SetZoom(z);
    });
    FontSelector->OnClick = [this] { fontNameChanged(); };
    SizeSelector->OnClick = [this] { fontSizeChanged(); };
    // Three objects are watched by eventFilter: the scale box, where key strokes land between
    // edits, the view for pointer movement, and the formula bar for Enter.
    ScaleSelector->installEventFilter(this);
    m_view->installEventFilter(this);
    TextEd->installEventFilter(this);
    s.OnMouseDrag = [this](QPoint p) { mouseDrag(p); };
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeRulers(); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeRulers(); });
    connect(m_view, &TLxReportCtrl::Resized, this, [this] { placeRulers(); });
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen 96 dots per inch are assumed, so that pointerAt has a divisor above
    // zero.
    m_dpiX = screen ? qRound(screen->logicalDotsPerInchX()) : 96;
    m_dpiY = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
    // textEdited comes from typing and not from setText, so filling the bar in selectionChanged
    // does not write back. editingFinished adds the final write when the bar loses the focus.
    connect(TextEd, &QLineEdit::textEdited, this, [this] { writeFormula(false); });
    connect(TextEd, &QLineEdit::editingFinished, this, [this] { writeFormula(true); });

    const QSettings ini(LxProgramFolder() + QStringLiteral("/LxReport.ini"), QSettings::IniFormat);
    // A missing file or key gives an empty string.
    m_core.WorkDir = ini.value(QStringLiteral("WorkDir/Dir")).toString();
    refreshUndo();
    selectionChanged();
}

// The sheet belongs to the view, a child widget that is deleted only after this destructor and the
// members' destructors have run. Its callbacks capture this, so they are cleared here to keep a
// late call from reaching a half-destroyed dialog. The callbacks of m_core are cleared for the
// same reason.
TfrmDesignel::~TfrmDesignel()
{
    m_view->Sheet().OnSelectChange = nullptr;
    m_view->Sheet().OnMouseDrag = nullptr;
    m_core.OnPagesChanged = nullptr;
    m_core.OnUndoChanged = nullptr;
    m_core.OnStatus = nullptr;
}

// Creates a command and files it under its name. With an undo caption the command first needs a
// selection, then a step is recorded and the lambda runs; with an empty caption the lambda runs
// unconditionally and has to do its own checks. Either way selectionChanged follows. With a null
// menu the action is added to the dialog itself.
QAction* TfrmDesignel::add(QMenu* menu, const char* name, const QString& caption, const QString& undo,
                           std::function<void()> fn, const QKeySequence& key)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    // Commands that need a selection do nothing without one (the sheet checks); the undo step
    // is recorded only where the command can act.
    connect(a, &QAction::triggered, this, [this, undo, fn = std::move(fn)] {
        TLxSheetController& s = m_view->Sheet();
        if (!undo.isEmpty()) {
            // The exception is recognised by its caption: adding a line needs lines in the table
            // but no selection. The text therefore has to stay identical to the caption given to
            // AddLine in the constructor.
            const bool needsSelection = undo != QStringLiteral("添加行");
            if (needsSelection && !s.HasSelection())
                return;
            if (undo == QStringLiteral("添加行") && !s.HasLines())
                return;
            // Recorded before the lambda runs, because the step has to capture the state before
            // the change.
            m_core.RecordUndo(undo);
        }
        fn();
        // A command can alter the selection, the formats or the clipboard, so check marks, enabled
        // states and the formula bar are refreshed after each one.
        selectionChanged();
    });
    if (menu)
        menu->addAction(a);
    else
        addAction(a);
    m_commands.insert(QLatin1String(name), a);
    return a;
}

QAction* TfrmDesignel::Command(const QString& name) const { return m_commands.value(name); }

// Triggers a command as if it had been chosen from a menu, so undo handling and refresh run too. A
// name that is not registered is ignored.
void TfrmDesignel::Run(const QString& name)
{
    if (QAction* a = m_commands.value(name))
        a->trigger();
}

// m_current is dropped first, because it points into the document being replaced and callbacks may
// run during the change. LxDesignReport passes nullptr at the end to detach its document before
// that can be destroyed.
void TfrmDesignel::OpenReport(TLxReport* doc)
{
    m_current = nullptr;
    m_core.OpenReport(doc);
    refreshCaption();
}

void TfrmDesignel::refreshTabs()
{
    // Without the blocker, removing and adding tabs would emit currentChanged and send
    // setPageFromTab through pages with passing indexes.
    const QSignalBlocker block(TabPages);
    while (TabPages->count() > 0)
        TabPages->removeTab(0);
    for (const TLxReport* p : m_core.PageList())
        TabPages->addTab(p->PageName);
    // An index of -1, meaning that no page is shown, is raised to 0.
    TabPages->setCurrentIndex(std::max(0, m_core.PageShownIndex()));
    SBarPanels[2]->setText(m_core.PageStatus());
    // The list may have changed because pages were added or removed, so the cell remembered so far
    // can no longer be relied on.
    m_current = nullptr;
}

void TfrmDesignel::setPageFromTab(int index)
{
    // Cleared before ShowPage, since the cell belongs to the page being left. The closing call of
    // selectionChanged picks up a new one if the page has a selection.
    m_current = nullptr;
    m_core.ShowPage(index);
    SBarPanels[2]->setText(m_core.PageStatus());
    selectionChanged();
}

// An action with steps behind it shows the caption supplied by m_core; at a count of 0 it is
// disabled and shows the plain word. The tool tip is set along with the text, so both say the
// same.
void TfrmDesignel::refreshUndo()
{
    QAction* u = m_commands.value(QStringLiteral("NUndo"));
    QAction* r = m_commands.value(QStringLiteral("NRedo"));
    u->setEnabled(m_core.UndoCount() > 0);
    u->setText(m_core.UndoCount() > 0 ? m_core.UndoCaption() : QStringLiteral("撤消&U"));
    u->setToolTip(u->text());
    r->setEnabled(m_core.RedoCount() > 0);
    r->setText(m_core.RedoCount() > 0 ? m_core.RedoCaption() : QStringLiteral("重复&R"));
    r->setToolTip(r->text());
}

void TfrmDesignel::refreshCaption()
{
    setWindowTitle(m_core.Caption());
}

// Runs after a selection change, after each command and after a page change. It first settles a
// formula still waiting for the old cell, then enables the commands, and with a selection goes on
// to fill the controls. Several selected cells are shown through one of them: mostly the last, for
// some font properties the first.
void TfrmDesignel::selectionChanged()
{
    TLxSheetController& s = m_view->Sheet();
    // A formula typed into the bar goes into the cell it was typed for.
    if (m_pendingFormula && m_current && s.ContainsCell(m_current) && TextEd->text() != m_current->Text) {
        // Has to happen before m_current and TextEd are moved on below, because at this point
        // TextEd still holds the text for the old cell.
        m_current->SetSourceText(TextEd->text());
        s.UpdateLayout();
    }
    // Cleared even if the old cell has gone, so that its text cannot end up in a cell selected
    // later.
    m_pendingFormula = false;
    const bool any = s.HasSelection();
    m_commands.value(QStringLiteral("N60"))->setEnabled(any);
    m_commands.value(QStringLiteral("N61"))->setEnabled(any);
    m_commands.value(QStringLiteral("N4"))->setEnabled(any);
    // Pasting depends on what has been copied and not on a selection, unlike the commands around
    // it.
    m_commands.value(QStringLiteral("N62"))->setEnabled(s.ClipCount() > 0);
    m_commands.value(QStringLiteral("BClear"))->setEnabled(any);
    m_commands.value(QStringLiteral("NPase"))->setEnabled(s.ClipCount() > 0);
    m_commands.value(QStringLiteral("NClear"))->setEnabled(any);
    // The controls and m_current keep their old values when nothing is selected, which is why
    // users of m_current test it against the sheet. Leaving before m_updating is set means the
    // flag cannot get stuck.
    if (!any)
        return;
    m_updating = true;
    // The last selected cell becomes the current one. replaceKind relies on this when it selects
    // its new cell last.
    TLxReportCell* c = s.SelectedCells().back();
    m_current = c;
    const int line = c->Line ? c->Line->Index : 0;
    int index = 0;
    if (c->Line)
        index = int(std::find(c->Line->Cells.begin(), c->Line->Cells.end(), c) - c->Line->Cells.begin());
    PanelPos->setText(QStringLiteral("第%1行第%2格").arg(line + 1).arg(index + 1));
    TextEd->setText(c->Text);
    const auto check = [this](const char* name, bool on) { m_commands.value(QLatin1String(name))->setChecked(on); };
    // HasBorder counts 0 left, 1 top, 2 right, 3 bottom. That differs from the numbering of
    // borderLine, where right is 4 and bottom is 5.
    check("BLeftBorder", c->HasBorder(0));
    check("BTopBorder", c->HasBorder(1));
    check("BRightBorder", c->HasBorder(2));
    check("BBottomBorder", c->HasBorder(3));
    check("BLeft", c->HAlign == 0);
    check("BCenter", c->HAlign == 1);
    check("BRight", c->HAlign == 2);
    check("BTop", c->VAlign == 0);
    check("BVCenter", c->VAlign == 1);
    check("BBottom", c->VAlign == 2);
    check("BStretch", c->WrapMode == 1);
    BCellColor->SetColor(c->BackColor);
    BTextColor->SetColor(c->TextColor);
    // Bold, italic, underline and size come from the first selected cell, which is also the one
    // whose font applyFont and the font handlers start from. The font name shown is that of the
    // last cell.
    const TLxLogFont& f = s.SelectedCells().front()->LogFont;
    check("BBold", f.Weight >= 700);
    check("BItalic", f.Italic != 0);
    check("BUnderline", f.Underline != 0);
    FontSelector->setEditText(c->LogFont.FaceName());
    // Turns the stored height into points, ignoring its sign and rounding to the nearest. If
    // kLxDpi were 96, a height of -16 would give 16 * 72 / 96 = 12. fontSizeChanged does the
    // reverse.
    SizeSelector->SetFontSize(int(std::abs(f.Height) * 72.0 / kLxDpi + 0.5));
    // The zoom box is the keyboard sink between edits.
    if (isVisible() && !TextEd->hasFocus()) {
        ScaleSelector->setFocus();
        // lineEdit() is null for a combo box that is not editable.
        if (ScaleSelector->lineEdit())
            ScaleSelector->lineEdit()->deselect();
    }
    m_updating = false;
}

// Writes the formula bar's text into the current cell. Plain text is written with each key stroke,
// but an expression or a qualified field name is held back while it is incomplete, and
// m_pendingFormula notes that. For example "'ab" is still written at once, while "'ab.c" waits.
// Enter, loss of focus or the next selectionChanged then commits it.
void TfrmDesignel::writeFormula(bool final)
{
    TLxSheetController& s = m_view->Sheet();
    if (!m_current || !s.ContainsCell(m_current) || m_updating)
        return;
    const QString t = TextEd->text().trimmed();
    if (!final && (t.startsWith(QLatin1Char('=')) || (t.startsWith(QLatin1Char('\'')) && t.contains(QLatin1Char('.'))))) {
        m_pendingFormula = true;   // committed when complete
        return;
    }
    m_pendingFormula = false;
    // Nothing is laid out again for unchanged text. This also absorbs the second call after Enter,
    // when the bar loses the focus and reports editingFinished. The marks above are tested on
    // trimmed text, but the text is compared and stored with its spaces.
    if (m_current->Text == TextEd->text())
        return;
    m_current->SetSourceText(TextEd->text());
    s.UpdateLayout();
    m_view->update();
}

// Takes a copy of the first selected cell's font, lets change alter it and hands the whole font to
// SetCellFont. What is passed on is therefore that cell's face and size together with the one
// changed property. An empty undo caption means that the caller has already recorded the step.
void TfrmDesignel::applyFont(const std::function<void(TLxLogFont&)>& change, const QString& undo)
{
    TLxSheetController& s = m_view->Sheet();
    if (!s.HasSelection())
        return;
    if (!undo.isEmpty())
        m_core.RecordUndo(undo);
    TLxLogFont f = s.SelectedCells().front()->LogFont;
    change(f);
    s.SetCellFont(f);
}

void TfrmDesignel::borders(int which)
{
    TLxSheetController& s = m_view->Sheet();
    if (!s.HasSelection())
        return;
    TLxBorder solid{1, psSolid};
    // A removed line is expressed as the style psClear, not as a width of zero.
    TLxBorder none{1, psClear};
    if (which == 0 || which == 1) {
        for (int side = 0; side < 4; ++side)
            s.SetBorder(side, which == 0 ? solid : none);
        return;
    }
    std::array<TLxBorder, 6> set;
    set.fill(solid);
    // The mask has one bit per line in the order used by borderLine. 51 is 1 + 2 + 16 + 32, so
    // left, top, right and bottom, the outer frame; 12 is 4 + 8, the two inner lines.
    s.ApplyBorders(set, TLxDiagonal{}, which == 2 ? 51 : 12);
}

void TfrmDesignel::borderLine(int which)
{
    // which: 0 left, 1 top, 2 inner horizontal, 3 inner vertical, 4 right, 5 bottom.
    static const char* names[] = {"BLeftBorder", "BTopBorder", "BHMidBorder", "BVMidBorder", "BRightBorder", "BBottomBorder"};
    TLxSheetController& s = m_view->Sheet();
    if (!s.HasSelection())
        return;
    // The action has been toggled before this runs, so down is the state wanted now: pressed draws
    // the line, released clears it.
    const bool down = m_commands.value(QLatin1String(names[which]))->isChecked();
    std::array<TLxBorder, 6> set;
    set.fill(TLxBorder{1, psSolid});
    set[size_t(which)].Style = down ? psSolid : psClear;
    // The mask names just the chosen line: which = 4 gives 16, the right border. The other five
    // entries of set are solid but have no bit in the mask.
    s.ApplyBorders(set, TLxDiagonal{}, 1 << which);
}

void TfrmDesignel::repeatArea(bool forward)
{
    TLxSheetController& s = m_view->Sheet();
    if (!s.HasSelection()) {
        LxShowWarning(QStringLiteral("当前没有选中的单元格!"));
        return;
    }
    s.EndEdit();
    TLxReport* page = m_core.PageShown();
    // This is a copy, and it has to be one: the selection is cleared below while the list is still
    // needed.
    std::vector<TLxReportCell*> cells = s.SelectedCells();
    if (forward) {
        const TLxRect b = s.SelectionBounds();
        // In this direction the list is rebuilt from the rectangle around the selection, so it
        // comes from the page and its range; in the other direction the selected cells are used as
        // they are.
        cells = page->CellsInRange(TLxReport::TLxRange{b.Left, b.Top, b.Right, b.Bottom}, true);
    }
    s.ClearSelection();
    page->DuplicateCells(cells, forward);
    // The page was changed directly, so the controller has to be told before it is used again.
    s.DocumentReplaced();
}

// Splits the selection across in one of two ways. SplitByNeighbour is tried first, and a result
// above 0 ends the command; otherwise a dialog asks for the number of parts and SplitCell does the
// work.
void TfrmDesignel::splitAcross()
{
    TLxSheetController& s = m_view->Sheet();
    if (!s.HasSelection())
        return;
    if (s.SplitByNeighbour() > 0) {
        selectionChanged();
        return;
    }
    m_core.RecordUndo(QStringLiteral("横向拆分单元格"));
    TLxVSplitForm d(this);
    int n = 0;
    if (d.Execute(&n))
        s.SplitCell(n);
    selectionChanged();
}

// Puts a cell of another class in the place of cell and returns it, or null if the page refuses,
// in which case m_current stays as it is. After a success callers have to go on with the returned
// pointer and not with the one they passed in.
TLxReportCell* TfrmDesignel::replaceKind(TLxReportCell* cell, const QString& className)
{
    TLxSheetController& s = m_view->Sheet();
    s.EndEdit();
    // The other selected cells are remembered before the change, so that the selection can be
    // rebuilt after DocumentReplaced.
    std::vector<TLxReportCell*> keep;
    for (TLxReportCell* c : s.SelectedCells())
        if (c != cell)
            keep.push_back(c);
    const int line = cell->Line ? cell->Line->Index : 0;
    TLxReportCell* now = m_core.PageShown()->ChangeCellClass(LxCellIndex(cell), line, className);
    if (!now)
        return nullptr;
    // The new cell takes the old one's place in the selection.
    s.DocumentReplaced();
    for (TLxReportCell* c : keep)
        s.SelectCell(c);
    // Selected last, so that it is the cell selectionChanged finds at the back of the selection
    // and shows in the controls.
    s.SelectCell(now);
    m_current = now;
    return now;
}

// A cell that is already a picture is opened in its own editor. For another kind a file is asked
// for first, so cancelling leaves the cell untouched; only then is the cell turned into a
// TLxPicture and the file loaded.
void TfrmDesignel::insertPicture()
{
    TLxSheetController& s = m_view->Sheet();
    if (!m_current || !s.IsSelected(m_current))
        return;
    if (QLatin1String(m_current->ClassName()) == "TLxPicture") {
        m_core.RecordUndo(QStringLiteral("插入图像"));
        if (LxEditCell(m_current, this))
            s.UpdateLayout();
        m_view->update();
        return;
    }
    const QString file = LxAskFileName(QStringLiteral("OpenFile"), QStringLiteral("插入图像"),
                                       QStringLiteral("图像文件 (*.bmp *.jpg *.jpeg *.png *.gif *.wmf *.emf);;所有文件 (*.*)"));
    if (file.isEmpty())
        return;
    // The step is taken before the cell changes, so undo brings the old cell back.
    m_core.RecordUndo(QStringLiteral("插入图像"));
    // The cast gives null both when replaceKind has failed and when the new cell is of another
    // class, so one test covers the two cases.
    auto* pic = dynamic_cast<TLxPicture*>(replaceKind(m_current, QStringLiteral("TLxPicture")));
    if (!pic)
        return;
    if (!pic->LoadFromFile(file))
        LxShowWarning(QStringLiteral("无法读取图像文件: ") + file);
    // Reached after a failed load as well: the user has been warned, the cell stays a picture
    // cell, and undo returns to the old one.
    pic->Text = QStringLiteral("picture");
    s.UpdateLayout();
    m_view->update();
    selectionChanged();
}

// Prints the page as designed, drawn once by the sheet onto a single page, instead of running the
// report.
void TfrmDesignel::printDesign()
{
    if (LxDesignerAsk(QStringLiteral("确定开始打印当前的设计内容吗?"), QStringLiteral("myyesno")) != TAnswer::Yes)
        return;
    TLxSheetController& s = m_view->Sheet();
    s.EndEdit();
    // A VirtualIndex of 0 gives no device. That case and a job that will not start end in the same
    // warning below.
    std::unique_ptr<TLxPrintDevice> device = LxPrinter().VirtualIndex == 0 ? nullptr : LxPrinter().OpenDevice();
    TLxReport* page = m_core.PageShown();
    if (!device || !device->BeginJob(SysWords().DesignerCaption(), *page)) {
        if (LxShowWarningProc)
            LxShowWarningProc(QStringLiteral("警告"), QStringLiteral("未安装打印机"));
        return;
    }
    QPainter* p = device->Painter();
    const QRectF area = device->PageRect();
    p->save();
    // The painter's origin moves to the corner of the page area, so that the sheet can paint from
    // 0, 0. The save and restore around it undo the shift.
    p->translate(area.topLeft());
    // The flag belongs to the sheet that is also on screen, so its old value is kept and put back
    // after painting.
    const bool preview = s.PreviewMode;
    s.PreviewMode = true;   // the page as it prints: no column guides or selection marks
    s.Paint(*p, area.size().toSize());
    s.PreviewMode = preview;
    p->restore();
    device->PagePrinted(0);
    device->EndJob();
}

// Applies the button's stored colour to the selection; which button it is decides between text and
// background colour. The button's face, a pick from the colour box and the custom colour dialog
// all end here.
void TfrmDesignel::colorClick(TLxColorToolButton* button)
{
    TLxSheetController& s = m_view->Sheet();
    if (!s.HasSelection())
        return;
    const bool text = button == BTextColor;
    m_core.RecordUndo(text ? QStringLiteral("设置字体颜色") : QStringLiteral("设置填充颜色"));
    if (text)
        s.SetTextColor(button->Color());
    else
        s.SetBackColor(button->Color());
    // The cells have already been given kLxColorNone. Only the button is set to white, as that
    // value is a marker and not a colour to draw.
    if (button->Color() == kLxColorNone)
        button->SetColor(kLxWhite);
    m_view->update();
}

void TfrmDesignel::colorDropDown(TLxColorToolButton* button)
{
    // The panel is shared by both buttons, so its callbacks learn from m_colorButton whom they
    // serve. Setting it and selecting the colour come before Popup, while OnChange still ignores
    // changes.
    m_colorButton = button;
    Colors->SelectColor(button->Color());
    m_view->setFocus();
    PopupColors->Popup(button, 1);
}

void TfrmDesignel::fontNameChanged()
{
    if (m_updating)
        return;
    TLxSheetController& s = m_view->Sheet();
    if (!s.HasSelection())
        return;
    m_core.RecordUndo(QStringLiteral("设置字体名称"));
    // The lookup below ignores case, so "arial" passes if "Arial" is in the list. The name is then
    // used as it stands in the box.
    const QString name = FontSelector->currentText();
    if (FontSelector->findText(name, Qt::MatchFixedString) < 0)
        return;   // a name that is not listed changes nothing
    TLxLogFont f = s.SelectedCells().front()->LogFont;
    f.SetFaceName(name);
    s.SetCellFont(f);
    m_view->update();
}

void TfrmDesignel::fontSizeChanged()
{
    if (m_updating)
        return;
    TLxSheetController& s = m_view->Sheet();
    if (!s.HasSelection())
        return;
    m_core.RecordUndo(QStringLiteral("设置字体大小"));
    bool ok = false;
    // Only whole numbers above zero are accepted: "10.5", an empty box and "0" all leave the font
    // alone.
    const int size = SizeSelector->currentText().trimmed().toInt(&ok);
    if (!ok || size <= 0)
        return;
    TLxLogFont f = s.SelectedCells().front()->LogFont;
    // Points become a negative height in units of kLxDpi, rounded to the nearest. If kLxDpi were
    // 96, size 10 would give 13.33 and so -13, which selectionChanged turns back into 10.
    f.Height = -int(size * kLxDpi / 72.0 + 0.5);
    s.SetCellFont(f);
    m_view->update();
}

void TfrmDesignel::placeRulers()
{
    const int x = m_scroll->horizontalScrollBar()->value();
    const int y = m_scroll->verticalScrollBar()->value();
    const int frame = m_scroll->frameWidth();
    // Shifts the ruler left by the scroll offset and widens it by the same amount, so its right
    // end stays put. With a frame of 1 and an offset of 30 it starts at -29, and its mark for
    // sheet position 30 falls on pixel 1, the left edge of the visible sheet.
    HRuler->setGeometry(frame - x, 0, x + m_view->width() + 5, 24);
    // The vertical ruler reaches at least the height of the scroll area, even if the sheet is
    // shorter.
    VRuler->setGeometry(0, frame - y, 24, y + std::max(m_view->height(), m_scroll->height()));
}

// p is in view coordinates, the same origin as the rulers use, so it needs no correction for
// scrolling. The status text converts pixels to millimetres: 96 pixels at 96 dots per inch are
// 25.4 and show as 25.
void TfrmDesignel::pointerAt(QPoint p)
{
    HRuler->SetHairLinePos(p.x());
    VRuler->SetHairLinePos(p.y());
    if (m_dpiX > 0 && m_dpiY > 0)
        SBarPanels[1]->setText(QStringLiteral("光标位置(mm):  X: %1, Y: %2")
                                   .arg(qRound(p.x() * 25.4 / m_dpiX))
                                   .arg(qRound(p.y() * 25.4 / m_dpiY)));
}

// Scrolls the sheet when a drag leaves the visible part. p counts from the view's corner, so the
// visible range starts at the scroll value: with a viewport of 800 and an offset of 100, a pointer
// at 950 lies beyond 900 and the offset becomes 150, limited to the bar's maximum.
void TfrmDesignel::mouseDrag(QPoint p)
{
    pointerAt(p);
    QScrollBar* h = m_scroll->horizontalScrollBar();
    QScrollBar* v = m_scroll->verticalScrollBar();
    // Each axis reacts only after the pointer has moved more than 10 pixels from m_lastDrag, which
    // is set at the button press and after each accepted move. Smaller movements add up until they
    // pass that distance.
    if (std::abs(p.x() - m_lastDrag.x()) > 10) {
        if (p.x() > h->value() + m_scroll->viewport()->width())
            h->setValue(std::min(p.x() - m_scroll->viewport()->width(), h->maximum()));
        else if (p.x() < h->value())
            h->setValue(std::max(p.x(), 0));
        m_lastDrag.setX(p.x());
    }
    if (std::abs(p.y() - m_lastDrag.y()) > 10) {
        if (p.y() > v->value() + m_scroll->viewport()->height())
            v->setValue(std::min(p.y() - m_scroll->viewport()->height(), v->maximum()));
        else if (p.y() < v->value())
            v->setValue(std::max(p.y(), 0));
        m_lastDrag.setY(p.y());
    }
    m_view->update();
}

// Moves the selection from the first selected cell to a neighbour. False means that the key was
// not used, and eventFilter may then treat it as typing; an arrow key counts as used even if there
// is no cell in that direction.
bool TfrmDesignel::MoveByArrow(int key)
{
    TLxSheetController& s = m_view->Sheet();
    if (TextEd->hasFocus() || s.Editing() || !s.HasSelection())
        return false;
    TLxReportCell* c = s.SelectedCells().front();
    const TLxReport* page = m_core.PageShown();
    const int line = c->Line ? c->Line->Index : 0;
    const int index = LxCellIndex(c);
    // Gives null for a line outside the page, so the branches below can ask for the line above or
    // below without checking the bounds themselves.
    const auto rowCells = [page](int l) -> const std::vector<TLxReportCell*>* {
        return l >= 0 && l < int(page->Lines.size()) ? &page->Lines[size_t(l)]->Cells : nullptr;
    };
    TLxReportCell* next = nullptr;
    const auto* row = rowCells(line);
    switch (key) {
    case Qt::Key_Right:
        // Past the end of a line the move goes on to the first cell of the next one; Key_Left
        // mirrors this and ends on the last cell of the line above.
        if (row && index + 1 < int(row->size()))
            next = (*row)[size_t(index + 1)];
        else if (const auto* below = rowCells(line + 1); below && !below->empty())
            next = below->front();
        break;
    case Qt::Key_Left:
        if (row && index > 0)
            next = (*row)[size_t(index - 1)];
        else if (const auto* above = rowCells(line - 1); above && !above->empty())
            next = above->back();
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Takes the first cell of the other line that starts at or right of this one, or ends at
        // or beyond its right edge. From a cell spanning 100 to 200, a cell from 0 to 150 is
        // passed over and the next, from 150 to 250, is chosen.
        if (const auto* other = rowCells(key == Qt::Key_Up ? line - 1 : line + 1))
            for (TLxReportCell* o : *other)
                if (o->Left >= c->Left || o->CellRect.Right >= c->CellRect.Right) {
                    next = o;
                    break;
                }
        break;
    default:
        // Other keys leave here, before the selection is cleared.
        return false;
    }
    s.ClearSelection();
    if (next)
        s.SelectCell(next);
    m_view->update();
    return true;
}

// Handles events of the three watched objects. Those of the view are only observed and passed on,
// while keys taken from the formula bar or the scale box are swallowed by returning true.
bool TfrmDesignel::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_view) {
        if (e->type() == QEvent::MouseMove)
            pointerAt(static_cast<QMouseEvent*>(e)->position().toPoint());
        else if (e->type() == QEvent::Leave) {
            // -1 is the position a ruler starts with, before the pointer has been over the sheet.
            HRuler->SetHairLinePos(-1);
            VRuler->SetHairLinePos(-1);
        } else if (e->type() == QEvent::MouseButtonPress) {
            // Gives mouseDrag the point from which it measures its 10 pixels.
            m_lastDrag = static_cast<QMouseEvent*>(e)->position().toPoint();
        }
        return false;
    }
    if (o == TextEd && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The text is committed before the focus moves to the sheet. Returning true keeps
            // Enter from going on to the line edit and the dialog.
            writeFormula(true);
            m_view->setFocus();
            return true;
        }
        return false;
    }
    if (o == ScaleSelector && e->type() == QEvent::KeyPress) {
        // The zoom box never takes keys: characters go to the formula bar, Enter opens the
        // selected cell, F2 goes to the bar, arrows move the selection.
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (!TextEd->hasFocus()) {
                m_view->Sheet().KeyEnter();
                m_view->update();
            }
        } else if (k->key() == Qt::Key_F2) {
            TextEd->setFocus();
        } else if (!MoveByArrow(k->key()) && !k->text().isEmpty() && k->text()[0].unicode() >= 32) {
            // Reached for printable characters only: control characters such as Escape (27) and
            // Backspace (8) fall below 32. The cursor goes to the end so that the character is
            // appended to the cell's text, and textEdited takes it on to writeFormula.
            TextEd->setFocus();
            TextEd->setCursorPosition(int(TextEd->text().size()));
            TextEd->insert(k->text());
            emit TextEd->textEdited(TextEd->text());
        }
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TfrmDesignel::keyPressEvent(QKeyEvent* e)
{
    // During a cell edit Escape cancels just that edit. Without this branch it would reach
    // QDialog, which answers Escape by rejecting the dialog.
    if (e->key() == Qt::Key_Escape && m_view->Sheet().Editing()) {
        m_view->CancelEditAndSelect();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmDesignel::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        refreshCaption();
    QDialog::changeEvent(e);
}

// m_closing keeps the question in QueryClose from being asked twice: QDialog::closeEvent calls
// reject() on a visible dialog, and the override below then sees the flag already set. A refusal
// ignores the event and the dialog stays open.
void TfrmDesignel::closeEvent(QCloseEvent* e)
{
    if (!m_closing && !m_core.QueryClose()) {
        e->ignore();
        return;
    }
    m_closing = true;
    e->accept();
    QDialog::closeEvent(e);
}

// Escape comes here without a close event first, so the question has to be asked here as well. The
// flag is not reset afterwards; LxDesignReport uses a fresh dialog for each run.
void TfrmDesignel::reject()
{
    if (!m_closing && !m_core.QueryClose())
        return;
    m_closing = true;
    QDialog::reject();
}

bool TfrmDesignel::Execute()
{
    // Done first because the request below takes windowTitle() as its caption.
    refreshCaption();
    seam::ModalRequest req{QStringLiteral("Designer"), windowTitle(), QString(), QString(), QString(),
                           {{QStringLiteral("form"), QVariant::fromValue<QObject*>(this)}}};
    seam::askModal(req, [this] {
        setWindowState(Qt::WindowMaximized);
        return QVariant(exec());
    });
    // The result says nothing about how the dialog was left or whether the report was saved.
    return true;
}

// Finds the document to edit in one of three ways: data that already has lines is used as it is;
// otherwise an existing file is loaded, into data if given or else into a temporary document;
// otherwise an empty document gets the name. False is returned only when loading throws, before
// the dialog is built.
bool LxDesignReport(const QString& fileName, TLxReport* data, QWidget* parent)
{
    // Declared before the dialog, so it is destroyed after it. A document created here ends with
    // this function, and what was not saved in the designer is gone.
    std::unique_ptr<TLxReport> own;
    TLxReport* doc = data;
    if (!doc) {
        own = std::make_unique<TLxReport>();
        doc = own.get();
    }
    if (data && !data->Lines.empty()) {
        // The caller loaded (or built) the template into its data document already.
        if (data->FileName.isEmpty())
            data->FileName = fileName;
    } else if (!fileName.isEmpty() && QFileInfo::exists(fileName)) {
        try {
            doc->LoadFromFile(fileName);
        } catch (const std::exception& e) {
            if (LxShowWarningProc)
                LxShowWarningProc(QStringLiteral("警告"), QString::fromUtf8(e.what()));
            return false;
        }
    } else {
        // The file need not exist: its name is stored so that the new document already has one.
        doc->FileName = fileName;
    }
    TfrmDesignel f(parent);
    f.OpenReport(doc);
    f.Execute();
    // Detaches the document while the dialog still exists, so that neither the sheet nor m_core
    // refers to it when they are destroyed.
    f.OpenReport(nullptr);
    return true;
}
