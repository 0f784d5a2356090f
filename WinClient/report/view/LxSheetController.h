#pragma once
// The report sheet without a window: one page of a document as a sheet of cells, with the
// selection, hit testing, the rubber band, dragging of row and column boundaries, in-place text
// editing and the cell clipboard. The sheet widget (LxReportCtrl.h) feeds it pointer and key
// events and paints through it; tests drive it directly. Every drag is a small state machine
// advanced by press, move and release: nothing here runs an event loop of its own.
//
// Coordinates are page pixels; the sheet is interactive only at 100 % zoom, where client and
// page pixels agree.
#include "LxReport.h"
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

class TLxSheetController
{
public:
    // A sheet with a document of its own (empty, zoom 100).
    TLxSheetController();
    ~TLxSheetController();
    TLxSheetController(const TLxSheetController&) = delete;
    TLxSheetController& operator=(const TLxSheetController&) = delete;

    bool PreviewMode = false;
    bool ReadOnly = false;
    bool GridReset = true;
    bool AutoStretch = false;

    TLxReport* Report() const { return m_report; }
    bool OwnsReport() const { return m_owned != nullptr; }
    // Binds another document (nullptr: a new owned one). The editor is closed first.
    void SetReport(TLxReport* report);

    // The bound document's lines were replaced (a page loaded into it): the sheet forgets the
    // old cells and lays the new ones out. Close the editor and clear the selection before.
    void DocumentReplaced();

    // Geometry
    QSize PageSize() const;                    // page pixels
    QSize ControlSize() const { return m_size; }
    bool Stretched() const { return m_stretched; }
    void UpdateSize();
    int Zoom() const;
    void SetZoom(int percent);

    // Cells and selection
    TLxReportCell* CellAt(QPoint p) const;
    enum TCursorKind { ckArrow, ckCross, ckSplitColumn, ckSplitRow };
    TCursorKind CursorAt(QPoint p) const;
    const std::vector<TLxReportCell*>& SelectedCells() const { return m_selected; }
    bool SelectCell(TLxReportCell* cell);
    bool DeselectCell(TLxReportCell* cell);
    void ClearSelection();
    bool IsSelected(const TLxReportCell* cell) const;
    bool ContainsCell(const TLxReportCell* cell) const;
    // Cell index (Left, Right) and line index (Top, Bottom) bounds of the selection; with
    // nothing selected Left 999999, Top 9999999, Right and Bottom 0.
    TLxRect SelectionBounds() const;

    // Pointer and keys (client pixels). Press and release of the left button; a right press on
    // a cell that is not selected acts as a left press.
    void MousePress(QPoint p, bool shift, bool rightButton = false);
    void MouseMove(QPoint p, bool shift);
    void MouseRelease(QPoint p);
    void DoubleClick(QPoint p);
    void ContextMenuAt(QPoint p);
    void KeyEnter();

    // What a drag is doing; the widget draws the rubber line while one is under way.
    enum TDragKind { dkNone, dkBand, dkRow, dkColumn };
    TDragKind Dragging() const { return m_drag; }
    int RubberPos() const { return m_dragPos; }   // y for a row, x for a column
    QPoint DownPoint() const { return m_down; }

    // In-place editing: the editor's text and rectangle are the widget's business; it reports
    // every change of the text here.
    TLxReportCell* EditCell() const { return m_editCell; }
    bool Editing() const { return m_editing; }
    QString EditText() const { return m_editText; }
    void BeginEdit(TLxReportCell* cell);
    void EditTextChanged(const QString& text);
    void EndEdit();   // evaluates a "=" text

    void UpdateLayout();
    void RelayoutAll();

    // The cell clipboard: the cells held are copies taken with their positions, so editing or
    // deleting the source after a copy changes nothing in it and a paste never reaches a freed
    // cell. Paste maps the copied block onto the first selected cell (with several cells
    // selected, only onto selected positions); after a cut the sources still in the document
    // become plain empty cells and the clipboard is emptied.
    void CopySelection(bool cut);
    bool Paste();
    int ClipCount() const { return int(m_clip.size()); }
    bool HasClipboard() const { return !m_clip.empty(); }
    bool ClipIsCut() const { return m_clipIsCut; }

    // Editing commands on the selection (each ends with a relayout). Conditions that fail
    // change nothing.
    bool HasLines() const { return !m_report->Lines.empty(); }
    bool HasSelection() const { return !m_selected.empty(); }
    bool CanUnmerge() const { return m_selected.size() == 1 && !m_selected.front()->MergedCells.empty(); }
    bool NewTable(int columns, int rows);   // warns "请关闭正在编辑的文件后再新表格！" with lines present
    void AddLine();
    void InsertLine();
    void DeleteLines();
    int GetLineHeight(int index) const;     // 0.1 mm
    void SetLineHeight(int tenthsMm);
    bool MergeCells();
    void UnmergeCell();
    void AppendCell();
    void InsertCell();
    void DeleteCells();
    void InsertColumn(TLxReportCell* reference, bool before);
    void InsertColumnBefore();
    void AppendColumn();
    void DeleteColumn();
    void ClearCells();
    void SplitCell(int count);
    // Splits the single selected cell along the cell borders of the row above (or below); the
    // number of pieces, 0 when nothing was split.
    int SplitByNeighbour();
    // Lines the left (or right) edges of the selection up: one cell with the nearest edge of
    // the row above or below within half its width, several cells on their most common edge.
    void AlignEdges(bool right);
    void SetIndent(int indent);
    void SetWrapMode(quint8 mode);
    void SetHAlign(quint8 a);
    void SetVAlign(quint8 a);
    void SetTextColor(qint32 c);
    void SetBackColor(qint32 c);
    void SetCellFont(const TLxLogFont& f);
    // A font object's face, size and styles as the selection's font.
    void SetFont(const QFont& f);
    void SetBorder(int side, const TLxBorder& line);
    // Border set: left outer, top outer, inner horizontal, inner vertical, right outer, bottom
    // outer; mask bits 1, 2, 4, 8, 16, 32 (0: all); 64 diagonals.
    void ApplyBorders(const std::array<TLxBorder, 6>& set, const TLxDiagonal& diagonal, int mask);

    // Paints the page scaled to `target` (control pixels): frame, margin marks, cells, then in
    // preview mode the page header and footer and in design mode the column guides.
    void Paint(QPainter& p, const QSize& target) const;

    // Events (all optional).
    std::function<void(const std::vector<TLxReportCell*>&)> OnSelectChange;
    std::function<void(const QString& infos)> BeforeDocChanged, AfterDocChanged;
    std::function<void(QPoint)> OnMouseDrag;
    std::function<void(const QRect& pagePixels)> OnInvalidate;
    std::function<void()> OnSizeChanged;
    std::function<void()> OnEditorChanged;   // opened, closed or moved
    // Double click on a cell of another kind than the plain cell: its own editor. Unset (or
    // returning false) edits the text in place.
    std::function<bool(TLxReportCell*)> OnEditCell;

    static constexpr int kEdge = 3;

private:
    void invalidate(const TLxRect& r, int grow = 0);
    void commitEditorText();
    void trackSelection(QPoint p, bool shift);
    void bandMove(QPoint p, bool shift);
    void startGridDrag(QPoint p, TLxReportCell* cell);
    void finishGridDrag();
    void notifySelect();

    TLxReport* m_report = nullptr;
    std::unique_ptr<TLxReport> m_owned;
    std::vector<TLxReportCell*> m_selected;
    std::vector<TLxRect> m_lastLineRects;
    QSize m_size;
    bool m_stretched = false;

    TDragKind m_drag = dkNone;
    QPoint m_down;
    int m_dragPos = 0, m_lo = 0, m_hi = 0;
    TLxReportCell* m_dragCell = nullptr;
    std::vector<TLxReportCell*> m_dragSet;
    int m_edgeCount = 0;

    TLxReportCell* m_editCell = nullptr;
    bool m_editing = false;
    QString m_editText;

    struct TClip
    {
        std::unique_ptr<TLxReportCell> copy;
        TLxReportCell* source;
        int line, index;
    };
    std::vector<TClip> m_clip;
    bool m_clipIsCut = false;
};
