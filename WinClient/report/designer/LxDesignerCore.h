#pragma once
// The report designer without its window: the main document and its pages, the page shown on
// the sheet, whole-page undo and redo (twelve steps each), the file commands and the caption.
// Questions and file names go through the modal seam.
#include "LxReport.h"
#include "uAsk.h"
#include <QString>
#include <deque>
#include <functional>
#include <vector>

class TLxSheetController;

// "子表" + the smallest number from 1 to 10000 whose name is not taken (in any letter case);
// empty when all are.
QString LxProposePageName(const QStringList& taken);
// A file name through the modal seam ("OpenFile" or "SaveFile"); empty when cancelled.
QString LxAskFileName(const QString& kind, const QString& title, const QString& filter, const QString& start = {});
// A confirmation captioned "操作确认" ("myyesno", "myyesnocancel"), read as Yes/No/Cancel.
TAnswer LxDesignerAsk(const QString& text, const QString& buttons);

class TLxDesignerCore
{
public:
    explicit TLxDesignerCore(TLxSheetController& sheet);
    ~TLxDesignerCore();

    static constexpr int kMaxUndo = 12;

    // Binds a document (not owned; a document without rows gets 8 columns and 6 rows), or with
    // nullptr a fresh one of the sheet's own.
    void OpenReport(TLxReport* doc);
    TLxReport* MainReport() const { return m_main; }
    const std::vector<TLxReport*>& PageList() const { return m_pages; }
    int PageShownIndex() const { return m_shown; }
    TLxReport* PageShown() const;
    void ShowPage(int index);
    void RebuildPages();
    QString PageStatus() const;   // "当前为主页面" or "当前页从属于:" + parent

    // Undo and redo: snapshots of the page shown, taken before a change. The stacks are
    // emptied whenever another page or document is shown, so a snapshot only ever goes back
    // into the page it was taken of.
    void RecordUndo(const QString& description);
    void Undo();
    void Redo();
    int UndoCount() const { return int(m_undo.size()); }
    int RedoCount() const { return int(m_redo.size()); }
    QString UndoCaption() const;   // "撤消-" + newest description
    QString RedoCaption() const;   // "重复-" + newest description
    void ClearUndo();

    QString Caption() const;
    // File commands. Saving reports its result: a failure shows why, a success is announced
    // through OnStatus.
    void NewTable(int columns, int rows);
    bool NewTableAllowed() const;   // warns when the page shown has rows
    bool Open();
    void CloseDocument();
    bool SaveMenu();
    bool SaveToolbar();
    bool SaveAs();
    // The close question, asked only when the document differs from what was opened or last
    // saved; false keeps the window open.
    bool QueryClose();
    bool Modified() const;

    // Pages
    QString ProposePageName() const;   // "子表" + the smallest free number
    TLxReport* NewPage(int parentIndex, const QString& name);
    void DeletePage(int index);
    bool RenamePage(const QString& name);

    std::function<void()> OnPagesChanged;    // the tabs follow the page list
    std::function<void()> OnUndoChanged;
    std::function<void(const QString&)> OnStatus;
    QString WorkDir;

private:
    struct TDocSave
    {
        QString Description;
        QByteArray Snapshot;
    };
    void restore(const QByteArray& bytes);
    void step(std::deque<TDocSave>& from, std::deque<TDocSave>& to);
    void undoChanged();
    bool saveMain();
    void markSaved();
    TLxSheetController& m_sheet;
    QByteArray m_savedState;   // the main document with its pages as opened or last saved
    TLxReport* m_main = nullptr;
    std::vector<TLxReport*> m_pages;
    int m_shown = 0;
    std::deque<TDocSave> m_undo, m_redo;
};
