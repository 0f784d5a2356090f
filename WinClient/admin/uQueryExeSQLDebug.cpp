/*
 * Provides an SQL console window: an editor above, a result grid below, and file, search and
 * replace commands around them. A run sends the selected text, or the whole text, to one of two
 * server calls, depending on whether it only reads. When the server reports rows, cdsQuery opens
 * and fillGrid copies its records into the table; sorting changes the index of cdsQuery and fills
 * the table again. FileName and m_findText carry the current path and the last search text from
 * one command to the next.
 */
#include "uQueryExeSQLDebug.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAdminCommon.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uSysIdentity.h"
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kFilter = QStringLiteral("*.SQL;*.TXT (*.SQL *.TXT);;*.* (*)");

// The file and text questions go through the modal seam, so tests answer them.
QString askFile(QWidget* Parent, bool Save, const QString& Current)
{
    // Current is offered as the starting path. A cancelled file dialog gives an empty text, which
    // the callers take as "do nothing".
    seam::ModalRequest req{Save ? QStringLiteral("SaveFile") : QStringLiteral("OpenFile"), QString(), Current, QString(), QString(), {}};
    return seam::askModal(req, [&] {
               return QVariant(Save ? QFileDialog::getSaveFileName(Parent, QString(), Current, kFilter)
                                    : QFileDialog::getOpenFileName(Parent, QString(), Current, kFilter));
           })
        .toString();
}

bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value)
{
    seam::ModalRequest req{QStringLiteral("InputBox"), Caption, Prompt, QString(), QString(), {}};
    const QVariant a = seam::askModal(req, [&] {
        bool ok = false;
        const QString t = QInputDialog::getText(QApplication::activeWindow(), Caption, Prompt, QLineEdit::Normal, Value, &ok);
        // An invalid variant stands for Cancel, which keeps it apart from an accepted text. Value
        // is then left as the caller set it.
        return ok ? QVariant(t) : QVariant();
    });
    if (a.isNull())
        return false;
    Value = a.toString();
    return true;
}

} // namespace

TfrmQueryExeSQLDebug::TfrmQueryExeSQLDebug(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmQueryExeSQLDebug"));
    setWindowTitle(QStringLiteral("查询调试器"));
    // The window is created with new and kept by nobody here, so closing it is what frees it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto act = [this](const QString& caption, const QKeySequence& key) {
        auto* a = new QAction(caption, this);
        a->setShortcut(key);
        // The keys work only while the focus is inside this window, so the same shortcuts
        // elsewhere in the program are not caught. For that the action must also be added to the
        // window, as done below.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    acRun = act(QStringLiteral("运行"), QKeySequence(Qt::Key_F5));
    acNew = act(QStringLiteral("新建"), QKeySequence(Qt::CTRL | Qt::Key_N));
    acOpen = act(QStringLiteral("打开"), QKeySequence(Qt::CTRL | Qt::Key_O));
    acSave = act(QStringLiteral("保存"), QKeySequence(Qt::CTRL | Qt::Key_S));
    acSaveAs = act(QStringLiteral("另存为"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    acClose = act(QStringLiteral("退出"), QKeySequence());
    acFind = act(QStringLiteral("查找"), QKeySequence(Qt::CTRL | Qt::Key_F));
    acReFind = act(QStringLiteral("重复查找"), QKeySequence(Qt::Key_F3));
    acReplace = act(QStringLiteral("替换"), QKeySequence());
    acAbout = act(QStringLiteral("关于"), QKeySequence(Qt::CTRL | Qt::Key_F1));
    // Has no caption and stands in no menu or toolbar: Ctrl+R is the only way to show or hide the
    // grid.
    Action1 = act(QString(), QKeySequence(Qt::CTRL | Qt::Key_R));

    auto* menu = new QMenuBar(this);
    auto* file = menu->addMenu(QStringLiteral("文件"));
    file->addActions({acNew, acOpen, acSave, acSaveAs});
    file->addSeparator();
    file->addAction(acClose);
    menu->addMenu(QStringLiteral("编辑"))->addActions({acFind, acReFind, acReplace});
    menu->addMenu(QStringLiteral("帮助"))->addAction(acAbout);
    ToolBar1 = new QToolBar(this);
    ToolBar1->addActions({acOpen, acSave, acRun, acClose});
    Edit1 = new QLineEdit(ToolBar1);
    // Shows the full text of the cell under the mouse, since the columns are narrow; it is not
    // meant for input.
    Edit1->setReadOnly(true);
    Edit1->setFrame(false);
    ToolBar1->addWidget(Edit1);

    Memo1 = new QTextEdit(this);
    Memo1->setAcceptRichText(false);
    Memo1->setLineWrapMode(QTextEdit::NoWrap);
    DBGrid1 = new QTableWidget(this);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, cellEntered would fire only while a mouse button is held down.
    DBGrid1->setMouseTracking(true);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->addWidget(Memo1);
    Splitter1->addWidget(DBGrid1);
    auto* status = new QStatusBar(this);
    StatusPos = new QLabel(status);
    StatusPos->setFixedWidth(120);
    StatusPos->setAlignment(Qt::AlignCenter);
    StatusDone = new QLabel(status);
    StatusDone->setMinimumWidth(50);
    status->addWidget(StatusPos);
    status->addWidget(StatusDone, 1);
    auto* v = new QVBoxLayout(this);
    v->setMenuBar(menu);
    v->addWidget(ToolBar1);
    v->addWidget(Splitter1, 1);
    v->addWidget(status);
    showGrid(false);

    cdsQuery = new TClientDataSet(this, QStringLiteral("cdsQuery"));
    cdsQuery->ProviderName = QStringLiteral("dspExecSQL");

    connect(acRun, &QAction::triggered, this, [this] { acRunExecute(); });
    connect(acNew, &QAction::triggered, this, [this] { acNewExecute(); });
    connect(acOpen, &QAction::triggered, this, [this] {
        const QString path = askFile(this, false, FileName);
        if (!path.isEmpty())
            OpenFile(path);
    });
    // FileName changes only after the file was written, so a failed save keeps the old path. The
    // lambda is a local, so the Save action below takes a copy of it.
    auto saveAs = [this] {
        if (Memo1->document()->isEmpty())
            return;
        const QString path = askFile(this, true, FileName);
        if (!path.isEmpty() && SaveFile(path))
            FileName = path;
    };
    connect(acSaveAs, &QAction::triggered, this, saveAs);
    connect(acSave, &QAction::triggered, this, [this, saveAs] {
        if (FileName.isEmpty())
            saveAs();
        else if (!Memo1->document()->isEmpty())
            SaveFile(FileName);
    });
    connect(acClose, &QAction::triggered, this, &QWidget::close);
    // Offers the last search text again and remembers the new one, which is what lets F3 repeat
    // the search without asking.
    auto askFind = [this] {
        QString text = m_findText;
        if (InputQuery(QStringLiteral("查找"), QStringLiteral("查找内容："), text) && !text.isEmpty()) {
            m_findText = text;
            FindNext(text);
        }
    };
    connect(acFind, &QAction::triggered, this, askFind);
    connect(acReFind, &QAction::triggered, this, [this, askFind] {
        if (m_findText.isEmpty())
            askFind();
        else
            FindNext(m_findText);
    });
    connect(acReplace, &QAction::triggered, this, [this] {
        QString what = m_findText, with;
        // The search text must not be empty, but the replacement is not tested for that.
        // m_findText is set only after both questions were answered.
        if (!InputQuery(QStringLiteral("替换"), QStringLiteral("查找内容："), what) || what.isEmpty())
            return;
        if (!InputQuery(QStringLiteral("替换"), QStringLiteral("替换为："), with))
            return;
        m_findText = what;
        ReplaceNext(what, with);
    });
    connect(acAbout, &QAction::triggered, this,
            [] { AdminMessageBox(QStringLiteral("查询调试器"), QStringLiteral("SQL查询调试器"), QStringLiteral("information")); });
    connect(Action1, &QAction::triggered, this, [this] { showGrid(!DBGrid1->isVisible()); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { SortByColumn(c); });
    connect(DBGrid1, &QTableWidget::cellEntered, this, [this](int r, int c) {
        const QTableWidgetItem* it = DBGrid1->item(r, c);
        const QString t = it ? it->text() : QString();
        if (Edit1->text() != t)
            Edit1->setText(t);
    });
    connect(Memo1, &QTextEdit::cursorPositionChanged, this, [this] { caretMoved(); });
    caretMoved();
    resize(700, 500);
    FormCreate();
    Memo1->setFocus();
}

void TfrmQueryExeSQLDebug::showGrid(bool On)
{
    DBGrid1->setVisible(On);
}

void TfrmQueryExeSQLDebug::caretMoved()
{
    const QTextCursor c = Memo1->textCursor();
    StatusPos->setText(QStringLiteral("行：%1,列：%2").arg(c.blockNumber() + 1).arg(c.positionInBlock() + 1));
}

void TfrmQueryExeSQLDebug::acRunExecute()
{
    StatusDone->clear();
    // Everything left from the previous run is cleared before the next one. A sort column set by
    // SortByColumn, for example, may not exist in the new result.
    cdsQuery->Close();
    cdsQuery->Params.Clear();
    cdsQuery->SetIndexFieldNames(QString());
    cdsQuery->SetFilter(QString());
    // A selection takes precedence, so one statement out of a longer text can be run alone.
    QString text = Memo1->textCursor().selectedText();
    // Qt separates the lines of a selection with U+2029 instead of a line feed, and the server
    // should get ordinary line breaks. toPlainText below already delivers them.
    text.replace(QChar(0x2029), QLatin1Char('\n'));
    if (text.isEmpty())
        text = Memo1->toPlainText();
    const bool rows = ConsoleReturnsRows(text);
    // A text that may write goes to the writing twin, and only once the user said so; the server
    // keeps everything else read-only.
    const bool reads = ConsoleTextReadsOnly(text);
    if (!reads
        && ShowMsg(QStringLiteral("提示"), QStringLiteral("该语句可能修改账套中的数据，确定要执行吗？"), QStringLiteral("myokcancel"), QString(),
                   QStringLiteral("question"))
               != QLatin1String("myok"))
        return;
    // Starts at -1, which is neither of the two codes tested below.
    QVariant r = -1;
    {
        TWaitCursor wait;
        if (reads)
            DataModule1->Call(disp::ExecMaintenanceSQL, text, rows, Var(r));
        else
            DataModule1->Call(disp::ExecConsoleSQL, text, rows, true, Var(r));
    }
    // With 0 the rows are ready to be fetched through cdsQuery, and 100 means done without rows.
    // Other codes, or a failed opening, hide the grid and leave the status text empty.
    if (r.toInt() == 0) {
        cdsQuery->RemoteServer = DataModule1->ComConnect;
        if (DataModule1->TryOpen(cdsQuery)) {
            fillGrid();
            showGrid(true);
            return;
        }
    }
    showGrid(false);
    if (r.toInt() == 100)
        StatusDone->setText(QStringLiteral("命令执行成功"));
}

void TfrmQueryExeSQLDebug::fillGrid()
{
    DBGrid1->clear();
    DBGrid1->setColumnCount(cdsQuery->FieldCount());
    // The row count is set before the records are walked, because setItem needs the cell to exist.
    // The table owns the items it is given.
    DBGrid1->setRowCount(cdsQuery->RecordCount());
    QStringList headers;
    for (int c = 0; c < cdsQuery->FieldCount(); ++c)
        headers << cdsQuery->Fields(c)->FieldName();
    DBGrid1->setHorizontalHeaderLabels(headers);
    int row = 0;
    // Reads in the current order of cdsQuery, so the index chosen in SortByColumn decides the
    // order of the rows.
    for (cdsQuery->First(); !cdsQuery->Eof(); cdsQuery->Next(), ++row)
        for (int c = 0; c < cdsQuery->FieldCount(); ++c)
            DBGrid1->setItem(row, c, new QTableWidgetItem(cdsQuery->Fields(c)->DisplayText()));
    for (int c = 0; c < DBGrid1->columnCount(); ++c)
        DBGrid1->setColumnWidth(c, 80);
}

void TfrmQueryExeSQLDebug::SortByColumn(int Column)
{
    // A header can still be clicked when the dataset is closed, for example after showing the grid
    // with Ctrl+R following a failed run.
    if (!cdsQuery->Active() || Column < 0 || Column >= cdsQuery->FieldCount())
        return;
    cdsQuery->SetIndexFieldNames(cdsQuery->Fields(Column)->FieldName());
    fillGrid();
}

void TfrmQueryExeSQLDebug::acNewExecute()
{
    Memo1->clear();
    // With no path left, the next Save asks for a name instead of overwriting the file opened
    // before.
    FileName.clear();
}

void TfrmQueryExeSQLDebug::OpenFile(const QString& Path)
{
    TWaitCursor wait;
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // Reads in the system's local encoding, the same one SaveFile writes. Changing only one side
    // would garble Chinese text in the files.
    Memo1->setPlainText(QString::fromLocal8Bit(f.readAll()));
    FileName = Path;
}

bool TfrmQueryExeSQLDebug::SaveFile(const QString& Path)
{
    QFile f(Path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // write returns the number of bytes or -1 on an error, so 0 bytes still count as saved.
    return f.write(Memo1->toPlainText().toLocal8Bit()) >= 0;
}

bool TfrmQueryExeSQLDebug::FindNext(const QString& Text)
{
    // Starting behind the selection makes a repeated search move on. In "ab ab" the first search
    // for "ab" selects 0 to 2, the next starts at 2 and selects 3 to 5, and the third returns
    // false, since it does not wrap to the beginning.
    const QTextCursor found = Memo1->document()->find(Text, Memo1->textCursor().selectionEnd(), QTextDocument::FindCaseSensitively);
    if (found.isNull())
        return false;
    Memo1->setTextCursor(found);
    Memo1->setFocus();
    return true;
}

bool TfrmQueryExeSQLDebug::ReplaceNext(const QString& Text, const QString& With)
{
    QTextCursor c = Memo1->textCursor();
    // A match already selected is replaced where it stands; otherwise the next one is found and
    // replaced in the same step. The comparison respects case, as FindNext does.
    if (!(c.hasSelection() && c.selectedText() == Text)) {
        if (!FindNext(Text)) {
            AdminMessageBox(QString(), QStringLiteral("没有找到相匹配的字符串。"), QStringLiteral("warning"));
            return false;
        }
        c = Memo1->textCursor();
    }
    c.insertText(With);
    // The caret ends up behind the inserted text, so a replacement that contains the search text
    // is not matched again by the next call.
    Memo1->setTextCursor(c);
    return true;
}

void CreateQueryExeSQLDebug()
{
    // The console is the administrator's: the server refuses anybody else's texts anyway.
    if (!CheckRight(0, 1, true))
        return;
    // Passed on without a parent or a stored pointer; the delete-on-close attribute set in the
    // constructor ends its life.
    ShowMdiChild(new TfrmQueryExeSQLDebug);
}
