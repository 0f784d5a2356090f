/*
 * Keeps the state behind the report designer: the main report, the flat list of its pages, the
 * page on show, and the undo and redo stacks. OpenReport sets the main report, and RebuildPages
 * and ShowPage then hand one page to the sheet controller. An edit is preceded by RecordUndo,
 * which stores the shown page as bytes; Undo and Redo swap such snapshots between the stacks.
 * Saving and closing work on the main report and compare its bytes with those of the last open or
 * save. Results reach the window through optional callbacks.
 */
#include "LxDesignerCore.h"
#include "LxSettings.h"
#include "LxSheetController.h"
#include "LxStream.h"
#include "uSeams.h"
#include "uAsk.h"
#include "uShowMsg.h"
#include <QFileDialog>
#include <QFileInfo>

namespace {
void warn(const QString& text)
{
    // The message hooks may be unset; the text is then dropped silently.
    if (LxShowWarningProc)
        LxShowWarningProc(QStringLiteral("提示"), text);
}
void info(const QString& text)
{
    if (LxShowInfoProc)
        LxShowInfoProc(QStringLiteral("信息"), text);
}
TAnswer ask(const QString& text, const QString& buttons) { return LxDesignerAsk(text, buttons); }
}

TAnswer LxDesignerAsk(const QString& text, const QString& buttons)
{
    return Ask(QStringLiteral("操作确认"), text, buttons, QString(), QStringLiteral("question"));
}

QString LxAskFileName(const QString& kind, const QString& title, const QString& filter, const QString& start)
{
    seam::ModalRequest req{kind, title, QString(), QString(), QString(),
                           {{QStringLiteral("filter"), filter}, {QStringLiteral("file"), start}}};
    // Only "OpenFile" gets the open dialog; any other kind gets the save dialog. A cancelled
    // dialog yields an empty string, which callers take as a cancel.
    return seam::askModal(req, [&] {
               return QVariant(kind == QStringLiteral("OpenFile")
                                   ? QFileDialog::getOpenFileName(nullptr, title, start, filter)
                                   : QFileDialog::getSaveFileName(nullptr, title, start, filter));
           }).toString();
}

TLxDesignerCore::TLxDesignerCore(TLxSheetController& sheet) : m_sheet(sheet) {}
TLxDesignerCore::~TLxDesignerCore() = default;

void TLxDesignerCore::OpenReport(TLxReport* doc)
{
    ClearUndo();
    // Without a document, the main report becomes whatever the sheet holds after being given null.
    if (!doc) {
        m_sheet.SetReport(nullptr);
        m_main = m_sheet.Report();
    } else {
        m_main = doc;
        m_sheet.SetReport(doc);
        if (doc->Lines.empty()) {
            // A report without lines gets a starter table of 8 columns and 6 rows. Its file name
            // is held and put back, so that filling it cannot lose where the report is saved.
            const QString name = doc->FileName;
            doc->UpdatePixelSizes();
            doc->NewTable(8, 6);
            doc->FileName = name;
        }
    }
    RebuildPages();
    // Taken last, so the starter table does not count as a modification.
    markSaved();
}

void TLxDesignerCore::markSaved() { m_savedState = m_main ? m_main->SaveToBytes() : QByteArray(); }

// Compares whole serialised documents rather than a flag, so undoing back to the saved content
// reads as unmodified again. Each call serialises the main report.
bool TLxDesignerCore::Modified() const { return m_main && m_main->SaveToBytes() != m_savedState; }

TLxReport* TLxDesignerCore::PageShown() const
{
    // Falls back to the main report while no valid page is chosen, as when m_shown is -1.
    return m_shown >= 0 && m_shown < int(m_pages.size()) ? m_pages[size_t(m_shown)] : m_main;
}

void TLxDesignerCore::RebuildPages()
{
    m_pages.clear();
    if (m_main)
        m_main->CollectReports(m_pages);
    // The main report must stay at index 0: DeletePage refuses that index and NewPage falls back
    // to it.
    if (m_pages.empty() || m_pages.front() != m_main)
        m_pages.insert(m_pages.begin(), m_main);
    // With -1, ShowPage(0) sees a change of page and clears the undo stacks, whose snapshots
    // belong to the page shown before.
    m_shown = -1;
    ShowPage(0);
    if (OnPagesChanged)
        OnPagesChanged();
}

void TLxDesignerCore::ShowPage(int index)
{
    if (index < 0 || index >= int(m_pages.size()))
        return;
    // Snapshots do not say which page they came from, so history cannot outlive a switch. Showing
    // the same page again keeps it.
    if (index != m_shown)
        ClearUndo();
    m_shown = index;
    TLxReport* page = m_pages[size_t(index)];
    // Sub-pages work on the main report's data sets and variants.
    if (page != m_main)
        page->ShareLists(m_main->DataSets(), m_main->Variants());
    page->UpdatePixelSizes();
    m_sheet.SetReport(page);
    m_sheet.DocumentReplaced();
}

QString TLxDesignerCore::PageStatus() const
{
    const TLxReport* p = PageShown();
    if (!p || !p->ParentReport)
        return QStringLiteral("当前为主页面");
    return QStringLiteral("当前页从属于:") + p->ParentReport->PageName;
}

// ---------------------------------------------------------------------------------------------
void TLxDesignerCore::RecordUndo(const QString& description)
{
    // An empty description means the command is not undoable. Otherwise call this before the
    // change, since the snapshot holds the page as it stands.
    if (description.isEmpty())
        return;
    // Closes a cell edit in progress before the page is serialised.
    m_sheet.EndEdit();
    m_undo.push_back({description, PageShown()->SaveToBytes()});
    while (int(m_undo.size()) > kMaxUndo)
        m_undo.pop_front();
    // A new change starts a new branch, so the undone steps no longer apply.
    m_redo.clear();
    undoChanged();
}

void TLxDesignerCore::restore(const QByteArray& bytes)
{
    TLxReport* page = PageShown();
    m_sheet.EndEdit();
    // Loading replaces the page's content, so the selection must let go of the old cells first.
    m_sheet.ClearSelection();
    try {
        page->LoadFromBytes(bytes);
    } catch (const std::exception& e) {
        warn(QString::fromUtf8(e.what()));
    }
    m_sheet.DocumentReplaced();
    // Restoring a page replaces its sub-pages: the page list follows, the page stays shown.
    const int shown = m_shown;
    m_pages.clear();
    m_main->CollectReports(m_pages);
    if (m_pages.empty() || m_pages.front() != m_main)
        m_pages.insert(m_pages.begin(), m_main);
    // The restored page may have fewer sub-pages: index 3 in a list now 3 long becomes 2.
    m_shown = std::min(shown, int(m_pages.size()) - 1);
    if (OnPagesChanged)
        OnPagesChanged();
}

// Undo and redo are mirror images: the newest entry of one stack goes back into the page and
// a snapshot of the page as it stood goes onto the other.
void TLxDesignerCore::step(std::deque<TDocSave>& from, std::deque<TDocSave>& to)
{
    if (from.empty())
        return;
    TDocSave e = std::move(from.back());
    from.pop_back();
    // The description travels with the step, so an undone action is named the same in the redo
    // caption. The current page is serialised before restore overwrites it.
    to.push_back({e.Description, PageShown()->SaveToBytes()});
    while (int(to.size()) > kMaxUndo)
        to.pop_front();
    restore(e.Snapshot);
    undoChanged();
}

void TLxDesignerCore::Undo() { step(m_undo, m_redo); }
void TLxDesignerCore::Redo() { step(m_redo, m_undo); }

QString TLxDesignerCore::UndoCaption() const
{
    return m_undo.empty() ? QStringLiteral("撤消") : QStringLiteral("撤消-") + m_undo.back().Description;
}

QString TLxDesignerCore::RedoCaption() const
{
    return m_redo.empty() ? QStringLiteral("重复") : QStringLiteral("重复-") + m_redo.back().Description;
}

void TLxDesignerCore::ClearUndo()
{
    m_undo.clear();
    m_redo.clear();
    undoChanged();
}

void TLxDesignerCore::undoChanged()
{
    if (OnUndoChanged)
        OnUndoChanged();
}

// ---------------------------------------------------------------------------------------------
QString TLxDesignerCore::Caption() const
{
    const QString name = m_main && !m_main->FileName.isEmpty() ? m_main->FileName : QStringLiteral("无标题");
    return SysWords().DesignerCaption() + QStringLiteral("报表编辑器-[") + name + QLatin1Char(']');
}

bool TLxDesignerCore::NewTableAllowed() const
{
    if (!PageShown()->Lines.empty()) {
        warn(QStringLiteral("新建表格前请关闭当前文档，或者删除当前页面的所有单元格!"));
        return false;
    }
    return true;
}

void TLxDesignerCore::NewTable(int columns, int rows)
{
    // Does not repeat the test in NewTableAllowed; callers ask there first.
    m_sheet.NewTable(columns, rows);
}

bool TLxDesignerCore::Open()
{
    const QString file = LxAskFileName(QStringLiteral("OpenFile"), QStringLiteral("打开Lx Report文件"),
                                 QStringLiteral("报表文件(*.apt);;所有文件 (*.*) (*)"), QString());
    if (file.isEmpty())
        return false;
    // Loading replaces the sub-pages, so the sheet returns to the main report in case it shows one
    // of them.
    m_sheet.SetReport(m_main);
    bool ok = true;
    try {
        m_main->LoadFromFile(file);
    } catch (const std::exception& e) {
        warn(QString::fromUtf8(e.what()));
        ok = false;
    }
    // Runs after a failed load too, so pages, history and saved state match whatever the main
    // report now holds.
    OpenReport(m_main);
    m_sheet.UpdateSize();
    return ok;
}

void TLxDesignerCore::CloseDocument()
{
    if (m_main->Lines.empty() && m_main->SubReportCount() == 0)
        return;
    const TAnswer a = ask(QStringLiteral("是否保存当前报表修改?如果不想关闭当前文档请按\"取消\"按扭！"),
                          QStringLiteral("myyesnocancel"));
    if (a == TAnswer::Cancel)
        return;
    // A failed save stops the closing, so the document stays open.
    if (a == TAnswer::Yes && !saveMain())
        return;
    m_sheet.SetReport(m_main);
    m_main->Clear();
    m_main->FileName.clear();
    m_main->BlobField = nullptr;
    // The same report object is reused as an untitled document.
    OpenReport(m_main);
}

bool TLxDesignerCore::saveMain()
{
    try {
        // A false result ends quietly, while an exception is shown to the user. Neither marks the
        // document saved.
        if (!m_main->SaveToFile())
            return false;
    } catch (const std::exception& e) {
        warn(QStringLiteral("保存文件失败!\n") + QString::fromUtf8(e.what()));
        return false;
    }
    markSaved();
    // An empty file name is reported as a save to the database.
    if (OnStatus)
        OnStatus(QStringLiteral("报表已保存: ") + (m_main->FileName.isEmpty() ? QStringLiteral("数据库") : m_main->FileName));
    return true;
}

bool TLxDesignerCore::SaveMenu()
{
    m_sheet.EndEdit();
    return saveMain();
}

bool TLxDesignerCore::SaveToolbar()
{
    m_sheet.EndEdit();
    // Only the main page's lines are tested before asking; SaveMenu saves without this question.
    if (m_main->Lines.empty()
        && ask(QStringLiteral("该报表没有任何内容, 确定要保存吗？"), QStringLiteral("myyesno")) != TAnswer::Yes)
        return false;
    return saveMain();
}

bool TLxDesignerCore::SaveAs()
{
    m_sheet.EndEdit();
    QString start = m_main->FileName;
    // With WorkDir "D:/rep", "a.apt" starts as "D:/rep/a.apt"; an absolute name is left alone.
    if (!WorkDir.isEmpty() && QFileInfo(start).isRelative())
        start = WorkDir + QLatin1Char('/') + start;
    QString file = LxAskFileName(QStringLiteral("SaveFile"), QStringLiteral("保存LxReport文件"),
                           QStringLiteral("LxReport报表文件 (*.apt);;所有文件(*.*) (*)"), start);
    if (file.isEmpty())
        return false;
    // "sales" becomes "sales.apt", while "sales.v2" already has a suffix and is kept.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".apt");
    try {
        m_main->SaveAs(file);
    } catch (const std::exception& e) {
        warn(QStringLiteral("保存文件失败!\n") + QString::fromUtf8(e.what()));
        return false;
    }
    markSaved();
    if (OnStatus)
        OnStatus(QStringLiteral("报表已保存: ") + file);
    return true;
}

bool TLxDesignerCore::QueryClose()
{
    m_sheet.EndEdit();
    // Nothing changed since the document was opened or saved: nothing to save, nothing to ask.
    if (PageShown()->Lines.empty() || !Modified()) {
        ClearUndo();
        return true;
    }
    const TAnswer a = ask(QStringLiteral("退出前保存当前的报表文档吗?"), QStringLiteral("myyesnocancel"));
    // Cancel keeps the window open; No falls through and closes without saving.
    if (a == TAnswer::Cancel)
        return false;
    if (a == TAnswer::Yes && !saveMain())
        return false;   // a failed or cancelled save keeps the window open: nothing is lost
    ClearUndo();
    return true;
}

// ---------------------------------------------------------------------------------------------
QString LxProposePageName(const QStringList& taken)
{
    // Takes the lowest free number: with 子表1 and 子表3 taken, the result is 子表2. If all 10000 are
    // taken, the name is empty.
    for (int n = 1; n <= 10000; ++n) {
        const QString name = QStringLiteral("子表") + QString::number(n);
        if (!taken.contains(name, Qt::CaseInsensitive))
            return name;
    }
    return QString();
}

QString TLxDesignerCore::ProposePageName() const
{
    QStringList names;
    for (const TLxReport* p : m_pages)
        names << p->PageName;
    return LxProposePageName(names);
}

TLxReport* TLxDesignerCore::NewPage(int parentIndex, const QString& name)
{
    // An invalid parent index attaches the page to the main report.
    if (parentIndex < 0 || parentIndex >= int(m_pages.size()))
        parentIndex = 0;
    TLxReport* parent = m_pages[size_t(parentIndex)];
    auto* page = new TLxReport;
    page->PageName = name;
    page->SetPaper(parent->PaperCode, parent->PaperWidth, parent->Orientation, -1, parent->PaperHeight);
    parent->AddSubReport(page);
    m_pages.push_back(page);
    // Shown before it has a table, so the shared lists and pixel sizes are in place when NewTable
    // runs.
    ShowPage(int(m_pages.size()) - 1);
    if (page->Lines.empty()) {
        page->NewTable(8, 5);
        // The sheet received the page while it was empty and must be told of the new table.
        m_sheet.DocumentReplaced();
    }
    if (OnPagesChanged)
        OnPagesChanged();
    return page;
}

void TLxDesignerCore::DeletePage(int index)
{
    if (index <= 0) {
        info(QStringLiteral("主页面不能删除!"));
        return;
    }
    if (index >= int(m_pages.size()))
        return;
    TLxReport* page = m_pages[size_t(index)];
    if (ask(QStringLiteral("确定要删除页面") + page->PageName + QStringLiteral("吗?"), QStringLiteral("myyesno"))
        != TAnswer::Yes)
        return;
    // The order matters: the sheet lets go of the page, the parent unlinks it, and only then is it
    // deleted. RebuildPages then drops the stale pointer and shows the main page.
    m_sheet.SetReport(m_main);
    if (TLxReport* parent = page->ParentReport)
        parent->RemoveSubReport(page);
    delete page;
    RebuildPages();
}

bool TLxDesignerCore::RenamePage(const QString& name)
{
    TLxReport* p = PageShown();
    const bool ok = p->SetPageName(name);
    // Called even when the name is refused, so listeners can go back to the name the page really
    // has.
    if (OnPagesChanged)
        OnPagesChanged();
    return ok;
}
