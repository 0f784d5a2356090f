#include "LxDesigner.h"
#include "LxExprForm.h"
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
#include "uShowMsg.h"
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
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
const QStringList kScales = {QStringLiteral("200%"), QStringLiteral("150%"), QStringLiteral("100%"),
                             QStringLiteral("75%"),  QStringLiteral("50%"),  QStringLiteral("25%")};
}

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
    auto* exprLabel = new QLabel(QStringLiteral("计算公式="), formulaBar);
    TextEd = new QLineEdit(formulaBar);
    TextEd->setObjectName(QStringLiteral("TextEd"));
    TextEd->setToolTip(QStringLiteral("按F2快速定位到该编辑框,缺省状态下所有键盘输入都会定位到此编辑框中"));
    fl->addWidget(PanelPos);
    fl->addWidget(exprLabel);
    fl->addWidget(TextEd, 1);
    v->addWidget(formulaBar);

    m_scroll = new QScrollArea(this);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_view);
    v->addWidget(m_scroll, 1);

    TabPages = new QTabBar(this);
    TabPages->setObjectName(QStringLiteral("TabPages"));
    TabPages->setShape(QTabBar::RoundedSouth);
    TabPages->setExpanding(false);
    TabPages->setContextMenuPolicy(Qt::CustomContextMenu);
    v->addWidget(TabPages);

    SBar = new QStatusBar(this);
    const int widths[4] = {120, 180, 180, 100};
    for (int i = 0; i < 4; ++i) {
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
    TLxSheetController& s = m_view->Sheet();
    add(file, "NewTable", QStringLiteral("新建表格(&N)"), QString(), [this] {
        if (!m_core.NewTableAllowed())
            return;
        bool ok = false;
        const int cols = askNumber(QStringLiteral("新建表格"), QStringLiteral("列数"), 8, 1, 100, &ok);
        if (!ok)
            return;
        const int rows = askNumber(QStringLiteral("新建表格"), QStringLiteral("行数"), 6, 1, 1000, &ok);
        if (!ok)
            return;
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
        m_view->Sheet().EndEdit();
        LxPreviewReport(*m_core.MainReport(), this);
    });
    add(file, "PrintIt", QStringLiteral("打印"), QString(), [this] {
        m_view->Sheet().EndEdit();
        LxPrintWithDialog(*m_core.MainReport());
    }, QKeySequence(QStringLiteral("Ctrl+P")));
    file->addSeparator();
    add(file, "FileExit", QStringLiteral("退出(&X)"), QString(), [this] { close(); });

    add(edit, "NUndo", QStringLiteral("撤消&U"), QString(), [this] { m_core.Undo(); });
    add(edit, "NRedo", QStringLiteral("重复&R"), QString(), [this] { m_core.Redo(); });
    edit->addSeparator();
    add(edit, "N60", QStringLiteral("复制"), QString(), [&s] { s.CopySelection(false); });
    add(edit, "N61", QStringLiteral("剪切"), QString(), [&s] { s.CopySelection(true); });
    add(edit, "N62", QStringLiteral("粘贴"), QStringLiteral("粘贴"), [&s] { s.Paste(); });
    add(edit, "N4", QStringLiteral("清除内容"), QStringLiteral("清除内容"), [&s] { s.ClearCells(); });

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

    add(format, "CombineCells", QStringLiteral("合并单元格(&C)"), QStringLiteral("合并单元格"), [&s] { s.MergeCells(); });
    add(format, "VSplitCell", QStringLiteral("纵向拆分单元格"), QStringLiteral("拆分单元格"), [&s] { s.UnmergeCell(); });
    auto* split = format->addMenu(QStringLiteral("拆分单元格(&L)"));
    const char* names[] = {"N210", "N211", "N410", "N58"};
    const QString captions[] = {QStringLiteral("一分为二"), QStringLiteral("一分为三"), QStringLiteral("一分为四"),
                                QStringLiteral("一分为五")};
    for (int k = 0; k < 4; ++k)
        add(split, names[k], captions[k], QStringLiteral("横向拆分单元格"), [&s, k] { s.SplitCell(k + 2); });
    add(split, "N55", QStringLiteral("自定义分割..."), QString(), [this, &s] {
        if (s.SelectedCells().size() != 1)
            return;
        bool ok = false;
        const int n = askNumber(QStringLiteral("拆分单元格"), QStringLiteral("拆分数"), 2, 2, 100, &ok);
        if (!ok)
            return;
        m_core.RecordUndo(QStringLiteral("横向拆分单元格"));
        s.SplitCell(n);
    });
    auto* insert = menuBar->addMenu(QStringLiteral("插入(&I)"));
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
    add(insert, "N41", QStringLiteral("插入表达式..."), QString(), [this, putText] {
        if (!m_current || !m_view->Sheet().ContainsCell(m_current))
            return;
        QString start = m_current->Text.trimmed();
        if (start.startsWith(QLatin1Char('\'')) || start.startsWith(QLatin1Char('=')))
            start = start.mid(1);
        else
            start.clear();
        const QString e = LxEditExpression(start, m_core.PageShown(), this);
        if (!e.isEmpty())
            putText(QStringLiteral("插入公式"), QStringLiteral("=") + e);
    });
    format->addSeparator();
    add(format, "BBold", QStringLiteral("加粗"), QStringLiteral("设置字体样式"), [this] {
        applyFont([](TLxLogFont& f) { f.Weight = f.Weight >= 700 ? 400 : 700; }, QString());
    });
    add(format, "BItalic", QStringLiteral("斜体"), QStringLiteral("设置字体样式"), [this] {
        applyFont([](TLxLogFont& f) { f.Italic = f.Italic ? 0 : 1; }, QString());
    });
    add(format, "BUnderline", QStringLiteral("下划线"), QStringLiteral("设置字体样式"), [this] {
        applyFont([](TLxLogFont& f) { f.Underline = f.Underline ? 0 : 1; }, QString());
    });
    const char* hal[] = {"BLeft", "BCenter", "BRight"};
    const QString halc[] = {QStringLiteral("左对齐"), QStringLiteral("水平居中"), QStringLiteral("右对齐")};
    for (int k = 0; k < 3; ++k)
        add(format, hal[k], halc[k], QStringLiteral("设置对齐方式"), [&s, k] { s.SetHAlign(quint8(k)); });
    const char* val[] = {"BTop", "BVCenter", "BBottom"};
    const QString valc[] = {QStringLiteral("居上"), QStringLiteral("垂直居中"), QStringLiteral("居下")};
    for (int k = 0; k < 3; ++k)
        add(format, val[k], valc[k], QStringLiteral("设置对齐方式"), [&s, k] { s.SetVAlign(quint8(k)); });
    format->addSeparator();
    add(format, "BAllBorders", QStringLiteral("所有框线"), QStringLiteral("设置边框"), [this] { borders(0); });
    add(format, "BRemoveBorders", QStringLiteral("无框线"), QStringLiteral("设置边框"), [this] { borders(1); });
    add(format, "BFrameBorders", QStringLiteral("外框线"), QStringLiteral("设置边框"), [this] { borders(2); });
    add(format, "BInsideBorders", QStringLiteral("内框线"), QString(), [this] { borders(3); });
    add(format, "N42", QStringLiteral("单元格属性.."), QString(), [this, &s] {
        m_view->Sheet().EndEdit();
        if (LxCellFormat(s, [this](const QString& d) { m_core.RecordUndo(d); }, this))
            m_view->update();
    });
    add(format, "N49", QStringLiteral("行高"), QString(), [this, &s] {
        if (s.SelectedCells().empty())
            return;
        bool ok = false;
        const int h = askNumber(QStringLiteral("行高"), QStringLiteral("行高(0.1mm)"),
                                s.GetLineHeight(s.SelectedCells().front()->Line->Index), 1, 10000, &ok);
        if (ok)
            s.SetLineHeight(h);
    });

    // Toolbars
    for (const char* n : {"BSave", "FileOpen", "PrintPreivew", "PrintIt", "NUndo", "NRedo", "N61", "N60", "N62", "N4",
                          "CombineCells"})
        standard->addAction(m_commands.value(QLatin1String(n)));
    ScaleSelector = new QComboBox(this);
    ScaleSelector->addItems(kScales);
    ScaleSelector->setCurrentIndex(2);
    ScaleSelector->setToolTip(QStringLiteral("Scale"));
    standard->addWidget(ScaleSelector);
    FontSelector = new QFontComboBox(this);
    FontSelector->setToolTip(QStringLiteral("字体名称"));
    FontSelector->setMaximumWidth(160);
    SizeSelector = new QComboBox(this);
    SizeSelector->setEditable(true);
    SizeSelector->setToolTip(QStringLiteral("字体大小"));
    for (int sz : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        SizeSelector->addItem(QString::number(sz));
    formatting->addWidget(FontSelector);
    formatting->addWidget(SizeSelector);
    for (const char* n : {"BBold", "BItalic", "BUnderline", "BLeft", "BCenter", "BRight", "BTop", "BVCenter",
                          "BBottom", "BAllBorders", "BFrameBorders", "BRemoveBorders"})
        formatting->addAction(m_commands.value(QLatin1String(n)));

    // The sheet's pop-up menu.
    m_popup = new QMenu(this);
    for (const char* n : {"N60", "N61", "N62", "N4", "InsertLine", "AddLine", "DeleteLine", "AddCell", "InsertCell",
                          "DeleteCell", "N49", "N42"})
        m_popup->addAction(m_commands.value(QLatin1String(n)));
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        m_view->Sheet().ContextMenuAt(p);
        selectionChanged();
        m_popup->popup(m_view->mapToGlobal(p));
    });

    // Page tabs and their menu.
    auto* pagesPopu = new QMenu(this);
    add(pagesPopu, "N39", QStringLiteral("新增一页"), QString(), [this] {
        const QString name = QInputDialog::getText(this, QStringLiteral("新增一页"), QStringLiteral("页面名称"),
                                                   QLineEdit::Normal, m_core.ProposePageName());
        if (!name.isEmpty())
            m_core.NewPage(TabPages->currentIndex(), name);
    });
    add(pagesPopu, "N46", QStringLiteral("删除当前页"), QString(), [this] { m_core.DeletePage(TabPages->currentIndex()); });
    add(pagesPopu, "N69", QStringLiteral("重命名..."), QString(), [this] {
        seam::ModalRequest req{QStringLiteral("InputBox"), QStringLiteral("重命名"), QStringLiteral("页面名称"),
                               QString(), QString(), {{QStringLiteral("value"), m_core.PageShown()->PageName}}};
        const QString name = seam::askModal(req, [&] {
                                 return QVariant(QInputDialog::getText(this, req.title, req.text, QLineEdit::Normal,
                                                                       m_core.PageShown()->PageName));
                             }).toString();
        if (!name.isEmpty())
            m_core.RenamePage(name);
    });
    connect(TabPages, &QWidget::customContextMenuRequested, this,
            [this, pagesPopu](const QPoint& p) { pagesPopu->popup(TabPages->mapToGlobal(p)); });
    connect(TabPages, &QTabBar::currentChanged, this, &TfrmDesignel::setPageFromTab);

    // Wiring
    s.OnSelectChange = [this](const std::vector<TLxReportCell*>&) { selectionChanged(); };
    connect(m_view, &TLxReportCtrl::BeforeDocChange, this, [this](const QString& d) { m_core.RecordUndo(d); });
    m_core.OnPagesChanged = [this] { refreshTabs(); };
    m_core.OnUndoChanged = [this] { refreshUndo(); };
    m_core.OnStatus = [this](const QString& t) { SBarPanels[3]->setText(t); };
    connect(ScaleSelector, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        bool ok = false;
        const int z = QString(t).remove(QLatin1Char('%')).toInt(&ok);
        if (ok)
            m_view->SetZoom(z);
    });
    connect(FontSelector, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        if (!m_updating)
            applyFont([&](TLxLogFont& lf) { lf.SetFaceName(f.family()); }, QStringLiteral("设置字体名称"));
    });
    connect(SizeSelector, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        bool ok = false;
        const int size = t.toInt(&ok);
        if (!m_updating && ok && size > 0)
            applyFont([&](TLxLogFont& lf) { lf.Height = -int(size * kLxDpi / 72.0 + 0.5); }, QStringLiteral("设置字体大小"));
    });
    connect(TextEd, &QLineEdit::textEdited, this, [this] { writeFormula(false); });
    connect(TextEd, &QLineEdit::editingFinished, this, [this] { writeFormula(true); });

    const QSettings ini(LxProgramFolder() + QStringLiteral("/LxReport.ini"), QSettings::IniFormat);
    m_core.WorkDir = ini.value(QStringLiteral("WorkDir/Dir")).toString();
    refreshUndo();
    selectionChanged();
}

TfrmDesignel::~TfrmDesignel()
{
    m_view->Sheet().OnSelectChange = nullptr;
    m_core.OnPagesChanged = nullptr;
    m_core.OnUndoChanged = nullptr;
    m_core.OnStatus = nullptr;
}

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
            const bool needsSelection = undo != QStringLiteral("添加行") && undo != QStringLiteral("添加列");
            if (needsSelection && !s.HasSelection())
                return;
            if (undo == QStringLiteral("添加行") && !s.HasLines())
                return;
            m_core.RecordUndo(undo);
        }
        fn();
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

void TfrmDesignel::Run(const QString& name)
{
    if (QAction* a = m_commands.value(name))
        a->trigger();
}

void TfrmDesignel::OpenReport(TLxReport* doc)
{
    m_current = nullptr;
    m_core.OpenReport(doc);
    refreshCaption();
}

void TfrmDesignel::refreshTabs()
{
    const QSignalBlocker block(TabPages);
    while (TabPages->count() > 0)
        TabPages->removeTab(0);
    for (const TLxReport* p : m_core.PageList())
        TabPages->addTab(p->PageName);
    TabPages->setCurrentIndex(std::max(0, m_core.PageShownIndex()));
    SBarPanels[2]->setText(m_core.PageStatus());
    m_current = nullptr;
}

void TfrmDesignel::setPageFromTab(int index)
{
    m_current = nullptr;
    m_core.ShowPage(index);
    SBarPanels[2]->setText(m_core.PageStatus());
    selectionChanged();
}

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

void TfrmDesignel::selectionChanged()
{
    TLxSheetController& s = m_view->Sheet();
    // A formula typed into the bar goes into the cell it was typed for.
    if (m_pendingFormula && m_current && s.ContainsCell(m_current) && TextEd->text() != m_current->Text) {
        m_current->SetSourceText(TextEd->text());
        s.UpdateLayout();
    }
    m_pendingFormula = false;
    const bool any = s.HasSelection();
    m_commands.value(QStringLiteral("N60"))->setEnabled(any);
    m_commands.value(QStringLiteral("N61"))->setEnabled(any);
    m_commands.value(QStringLiteral("N4"))->setEnabled(any);
    m_commands.value(QStringLiteral("N62"))->setEnabled(s.ClipCount() > 0);
    if (!any)
        return;
    m_updating = true;
    TLxReportCell* c = s.SelectedCells().back();
    m_current = c;
    const int line = c->Line ? c->Line->Index : 0;
    int index = 0;
    if (c->Line)
        index = int(std::find(c->Line->Cells.begin(), c->Line->Cells.end(), c) - c->Line->Cells.begin());
    PanelPos->setText(QStringLiteral("第%1行第%2格").arg(line + 1).arg(index + 1));
    TextEd->setText(c->Text);
    const TLxLogFont& f = s.SelectedCells().front()->LogFont;
    FontSelector->setCurrentFont(QFont(f.FaceName()));
    SizeSelector->setCurrentText(QString::number(int(std::abs(f.Height) * 72.0 / kLxDpi + 0.5)));
    m_updating = false;
}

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
    if (m_current->Text == TextEd->text())
        return;
    m_current->SetSourceText(TextEd->text());
    s.UpdateLayout();
    m_view->update();
}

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
    TLxBorder none{1, psClear};
    if (which == 0 || which == 1) {
        for (int side = 0; side < 4; ++side)
            s.SetBorder(side, which == 0 ? solid : none);
        return;
    }
    std::array<TLxBorder, 6> set;
    set.fill(solid);
    s.ApplyBorders(set, TLxDiagonal{}, which == 2 ? 51 : 12);
}

int TfrmDesignel::askNumber(const QString& title, const QString& label, int value, int lo, int hi, bool* ok)
{
    seam::ModalRequest req{QStringLiteral("InputBox"), title, label, QString(), QString(),
                           {{QStringLiteral("value"), value}}};
    const QVariant a = seam::askModal(req, [&]() -> QVariant {
        bool accepted = false;
        const int n = QInputDialog::getInt(this, title, label, value, lo, hi, 1, &accepted);
        return accepted ? QVariant(n) : QVariant();
    });
    bool valid = false;
    const int n = a.toInt(&valid);
    *ok = a.isValid() && valid && n >= lo && n <= hi;
    return n;
}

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

void TfrmDesignel::reject()
{
    if (!m_closing && !m_core.QueryClose())
        return;
    m_closing = true;
    QDialog::reject();
}

bool TfrmDesignel::Execute()
{
    refreshCaption();
    seam::ModalRequest req{QStringLiteral("Designer"), windowTitle(), QString(), QString(), QString(),
                           {{QStringLiteral("form"), QVariant::fromValue<QObject*>(this)}}};
    seam::askModal(req, [this] {
        setWindowState(Qt::WindowMaximized);
        return QVariant(exec());
    });
    return true;
}

bool LxDesignReport(const QString& fileName, TLxReport* data, QWidget* parent)
{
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
        doc->FileName = fileName;
    }
    TfrmDesignel f(parent);
    f.OpenReport(doc);
    f.Execute();
    f.OpenReport(nullptr);
    return true;
}
