#pragma once
// `TStringExGrid`: the grid of every list, bill and query form. A custom-painted scroll
// area over the string-grid core; it paints what the core lays out (header groups,
// fixed columns, zebra rows, footer totals, money and check cells) and turns keys and
// mouse presses into the core's navigation, editing and column operations.
#include "uStringExGridCore.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <QMenu>
class QPainter;
class TInplaceEdit;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TBorderStyle { bsNone, bsSingle };

class TStringExGrid : public QAbstractScrollArea, public TStringExGridCore
{
    Q_OBJECT
public:
    explicit TStringExGrid(QWidget* Parent = nullptr);
    ~TStringExGrid() override;

    TInplaceEdit* InplaceEditor() const { return m_editor; }
    TScrollStyle ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TScrollStyle Value);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    QMenu* HeaderMenu() const { return m_headerMenu; }
    void SetCanHeaderMenu(bool Value);
    void HeaderMenuClick(QObject* Sender);
    // Writes the editor text into the cell it was loaded from.
    void UpdateText();

    // Saved layouts, find, filter and export (see uGridLayout.h, uGridFind.h, uGridFilter.h, uGridExport.h).
    void LoadColLayout(const QString& Suffix = QString());
    void SaveColLayout();
    void ShowColCustomDialog();
    void ShowFindDialog();
    void FilterRows(bool Direct, const QString& Text);
    QString ExportToExcel(const QString& FileName = QString(), const QString& SheetName = QString());
    QString ExportToWord(const QString& Title = QString());
    QString ExportToHTML(const QString& FileName);

    std::function<void(QObject* Sender)> OnButtonClick;
    std::function<void(QObject* Item, bool& CanEvent)> OnClickMenuEvent;
    std::function<void(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseDown;
    std::function<void(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseUp;
    std::function<void()> OnDrawHeader;
    std::function<void(int ACol, int ARow, const QRect& Rect, TGridDrawState State)> OnDrawCell;
    std::function<void()> OnEnter;
    // The painter of the paint in progress (for OnDrawCell and OnDrawHeader); null outside painting.
    QPainter* Canvas() const { return m_canvas; }

    // The grid-side key handling, also used for keys the editor hands over. Returns true
    // when the key was used up.
    bool GridKeyDown(int Key, Qt::KeyboardModifiers Shift);
    bool GridKeyChar(QChar& Ch);

    bool GridHasFocus() const override;
    void ShowEditor() override;

    // Paints the whole grid onto a painter (the widget's paint event uses it too).
    void PaintGrid(QPainter& p, const QRect& clip);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* e) override;

    // Hooks of the core.
    void InvalidateGrid() override;
    void InvalidateCell(int ACol, int ARow) override;
    void InvalidateRow(int ARow) override;
    void InvalidateFooter() override;
    void InvalidateScrolled(int OldLeft, int OldTop) override;
    void UpdateEdit(bool Show = false) override;
    void HideEdit() override;
    bool HasEditor() const override { return m_editor != nullptr; }
    QString EditorText() const override;
    void ShowEditorChar(QChar Ch) override;
    void EditorCaretToEnd() override;
    void GeometryChanged() override;
    void SetEnabledState(bool Value) override;
    void ColWidthsChanged() override;
    TStringExGridCore* NewLinkGrid() override;
    void ClearEditorText() override;
    int VertScrollBarSpace() const override;
    int TextWidth(const QString& Text) const override;

private:
    void pressAt(QMouseEvent* e, bool isDouble);
    void updateScrollBars();
    void drawCellBackgroundAndContent(QPainter& p, int c, int r, const QRect& rect);
    void drawCellText(QPainter& p, int c, int r, const QRect& rect, const QColor& textColor, const QFont& font);
    void drawHeader(QPainter& p, const QRect& clip);
    void drawHeaderCell(QPainter& p, const QRect& rect, const TGridFont& font, int thickness, const QString& text);
    static void drawCentredLine(QPainter& p, const QRect& rect, const QString& text);
    void drawFooter(QPainter& p, const QRect& clip);
    void drawGridLines(QPainter& p, int lastRowBottom);
    int sizeLineAt(int x, int y) const;
    int headerColumnAt(int x) const;
    bool inFooter(int y) const;
    void buildHeaderMenu();

    TInplaceEdit* m_editor = nullptr;
    QPointer<QMenu> m_headerMenu;
    bool m_mouseDown = false;
    bool m_inScrollUpdate = false;
    int m_sizingCol = -1;
    int m_sizingStartX = 0;
    int m_sizingStartWidth = 0;
    int m_movingFrom = -1;
    int m_rowMovingFrom = -1;
    int m_rowMovingTo = -1;
    int m_sizingRow = -1;
    int m_sizingStartY = 0;
    int m_sizingStartHeight = 0;
    class QTimer* m_scrollTimer = nullptr;
    void autoScroll();
    int rowSizeLineAt(int x, int y) const;
    int m_movingTo = -1;
    int m_sortPressCol = -1;
    int m_lastShownRow = -1; // last row painted, for cheap cell invalidation
    QPainter* m_canvas = nullptr;
    QMetaObject::Connection m_focusHook;
    TScrollStyle m_scrollBars = ssBoth;
    TBorderStyle m_borderStyle = bsSingle;
};

// Full file name of the running program (at most 256 characters).
QString GetGridExeFileName();
// Folder of the running program with a trailing separator (where the grid layouts file lies).
QString GetGridExePath();
// Opens a file with the desktop; on failure says why in a message and returns false.
bool ShellOpenFile(const QString& FileName);

// Draws a 14×14 check box centred in Rect: State 0 unticked, 1 ticked, 2 ticked and greyed.
void DrawGridCheckBox(QPainter& Canvas, const QRect& Rect, int State, bool Enabled);
