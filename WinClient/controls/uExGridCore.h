#pragma once
// The grid engine without a window: geometry, the column model, the current cell and
// selection, keyboard navigation, row marks, column and row operations, number display
// and footer totals. The widget (uStringExGrid.h) derives from it, paints what it
// computes and overrides the few hooks that touch the screen (repaint, the editor).
#include "uExCurrency.h"
#include "uGridCol.h"

#include <QColor>
#include <QDateTime>
#include <QFlags>
#include <QFont>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// Errors of the grid carry their message as the program's text.
class EGridError : public std::runtime_error
{
public:
    explicit EGridError(const QString& Message)
        : std::runtime_error(Message.toStdString()), m_message(Message) {}
    QString Message() const { return m_message; }

private:
    QString m_message;
};

// Raised for bad indexes and counts; the grid keeps its previous state.
class EInvalidGridOperation : public EGridError
{
public:
    using EGridError::EGridError;
};

// Raised for a list index that does not exist (a column ID that no column has).
class EListError : public EGridError
{
public:
    using EGridError::EGridError;
};

enum TGridOption : quint16 {
    goFixedVertLine = 1 << 0,
    goFixedHorzLine = 1 << 1,
    goVertLine = 1 << 2,
    goHorzLine = 1 << 3,
    goRangeSelect = 1 << 4,
    goDrawFocusSelected = 1 << 5,
    goRowSizing = 1 << 6,
    goColSizing = 1 << 7,
    goRowMoving = 1 << 8,
    goColMoving = 1 << 9,
    goEditing = 1 << 10,
    goTabs = 1 << 11,
    goRowSelect = 1 << 12,
    goMoreRowSelect = 1 << 13,
    goAlwaysShowEditor = 1 << 14,
    goThumbTracking = 1 << 15
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

enum TGridDrawStateFlag { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };
enum TSortDirection { sdAscending, sdDescending };
enum TButtonGlyphMode { bmDETAIL, bmSEARCH, bmDOWN };

struct TGridCoord
{
    int X = 0; // column
    int Y = 0; // row
    bool operator==(const TGridCoord&) const = default;
};

struct TGridRect
{
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Contains(int c, int r) const { return c >= Left && c <= Right && r >= Top && r <= Bottom; }
    bool operator==(const TGridRect&) const = default;
};

// A Delphi colour value ($BBGGRR) as a Qt colour.
inline QColor TColorToQColor(unsigned bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// One header cell as the header layout worked it out: a group cell, a lower cell or a
// full-height cell. Text lines are separated by ';'.
struct THeaderCell
{
    QRect Rect;
    QString Text;
    int Col = -1;        // the column (for a group: its first column)
    int Span = 1;        // number of columns a group cell spans
    bool Group = false;  // an upper cell over a run of columns
};

class TExGridCore
{
public:
    TExGridCore();
    virtual ~TExGridCore();
    TExGridCore(const TExGridCore&) = delete;
    TExGridCore& operator=(const TExGridCore&) = delete;

    // ---- counts and fixed parts
    int ColCount() const { return m_colCount; }
    void SetColCount(int Value);
    int RowCount() const { return m_rowCount; }
    virtual void SetRowCount(int Value);
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int Value);
    int FixedRows() const { return m_fixedRows; }
    void SetFixedRows(int Value);
    int ColCountV() const; // columns whose width is above 0

    // ---- sizes
    int DefaultColWidth() const { return m_defaultColWidth; }
    void SetDefaultColWidth(int Value);
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultRowHeight(int Value);
    int ColWidths(int i) const;
    void SetColWidths(int i, int Value);
    int RowHeights(int i) const;
    void SetRowHeights(int i, int Value);
    bool TabStops(int i) const;
    void SetTabStops(int i, bool Value);
    bool HasColWidthTable() const { return m_colWidths.has_value(); }
    bool HasRowHeightTable() const { return m_rowHeights.has_value(); }
    int GridLineWidth() const { return m_gridLineWidth; }
    void SetGridLineWidth(int Value);
    int HeaderHeight() const { return m_headerHeight; }
    void SetHeaderHeight(int Value);
    int FooterHeight() const { return m_footerHeight; }
    void SetFooterHeight(int Value);

    // ---- options and modes
    TGridOptions Options() const { return m_options; }
    void SetOptions(TGridOptions Value);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool Value);
    void SetEditable(bool Value);
    bool EditorMode() const { return m_editorMode; }
    void SetEditorMode(bool Value);
    bool AutoNext = false;
    bool CtrlFixCol = false;
    bool DefaultDrawing = true;
    bool Ctl3D = true;
    int PrintFlag = 0;
    TButtonGlyphMode ButtonGlyphMode = bmDETAIL;
    bool Enabled() const { return m_enabled; }
    bool Updating() const { return m_updating || m_repaintsHeld > 0; }
    // Repaints held while many cells change at once (a list written whole): each change then
    // costs no repaint request, and the grid is repainted once when the last hold ends. Unlike
    // BeginUpdate it leaves the editor and the enabled state as they are.
    void HoldRepaints() { ++m_repaintsHeld; }
    void ReleaseRepaints()
    {
        if (m_repaintsHeld > 0 && --m_repaintsHeld == 0)
            InvalidateGrid();
    }
    TGridState GridState() const { return m_gridState; }

    // ---- look (writers repaint when the value changes)
    QColor Color() const { return m_color; }
    void SetColor(const QColor& Value);
    QColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(const QColor& Value);
    QColor LineColor() const { return m_lineColor; }
    void SetLineColor(const QColor& Value);
    Qt::PenStyle LineStyle() const { return m_lineStyle; }
    void SetLineStyle(Qt::PenStyle Value);
    QColor BKColor() const { return m_bkColor; }
    void SetBKColor(const QColor& Value);
    QColor HeaderColor() const { return m_headerColor; }
    void SetHeaderColor(const QColor& Value);
    int Ctl3DThickNess() const { return m_ctl3DThickness; }
    void SetCtl3DThickNess(int Value);
    bool DrawZebra() const { return m_drawZebra; }
    void SetDrawZebra(bool Value);
    QColor ZebraColor() const { return m_zebraColor; }
    void SetZebraColor(const QColor& Value);
    bool DrawFooter() const { return m_drawFooter; }
    void SetDrawFooter(bool Value);
    QColor FooterColor() const { return m_footerColor; }
    void SetFooterColor(const QColor& Value);
    int CaptionSumCol() const { return m_captionSumCol; }
    void SetCaptionSumCol(int Value);
    QColor EditFocusColor() const { return m_editFocusColor; }
    void SetEditFocusColor(const QColor& Value);
    bool ShowLock() const { return m_showLock; }
    void SetShowLock(bool Value);
    bool FixedRadixPoint() const { return m_fixedRadixPoint; }
    void SetFixedRadixPoint(bool Value);
    bool FixQuantityDecimal() const { return m_fixQuantityDecimal; }
    void SetFixQuantityDecimal(bool Value);
    bool FixPriceDecimal() const { return m_fixPriceDecimal; }
    void SetFixPriceDecimal(bool Value);
    bool FixTotalDecimal() const { return m_fixTotalDecimal; }
    void SetFixTotalDecimal(bool Value);
    bool FixTotal2Decimal() const { return m_fixTotal2Decimal; }
    void SetFixTotal2Decimal(bool Value);
    TMoneyStyle* CurrencyStyle() const { return m_currencyStyle.get(); }
    const QFont& Font() const { return m_font; }
    void SetGridFont(const QFont& Value); // discards every row font

    // ---- decimals (passed on to the column collection)
    int DefaultDecimal() const { return m_cols->DefaultDecimal; }
    void SetDefaultDecimal(int Value) { m_cols->DefaultDecimal = Value; }
    int DecimalQTY() const { return m_cols->DecimalQTY; }
    void SetDecimalQTY(int Value) { m_cols->DecimalQTY = Value; }
    int DecimalPRI() const { return m_cols->DecimalPRI; }
    void SetDecimalPRI(int Value) { m_cols->DecimalPRI = Value; }
    int DecimalSUM() const { return m_cols->DecimalSUM; }
    void SetDecimalSUM(int Value) { m_cols->DecimalSUM = Value; }
    int DecimalDIS() const { return m_cols->DecimalDIS; }
    void SetDecimalDIS(int Value) { m_cols->DecimalDIS = Value; }
    int DecimalTAX() const { return m_cols->DecimalTAX; }
    void SetDecimalTAX(int Value) { m_cols->DecimalTAX = Value; }

    // ---- columns
    TGridCols* GridCols() const { return m_cols.get(); }
    int IndexOfColID(int ID) const;
    int IndexOfColName(const QString& Name) const;
    int IndexOfColCaption(const QString& Caption) const;

    // ---- current cell, selection, scrolling
    int Col() const { return m_col; }
    void SetCol(int Value);
    int Row() const { return m_row; }
    void SetRow(int Value);
    int LeftCol() const { return m_leftCol; }
    void SetLeftCol(int Value);
    int TopRow() const { return m_topRow; }
    void SetTopRow(int Value);
    TGridRect Selection() const;
    TGridCoord Anchor() const { return m_anchor; }
    void MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show);
    void FocusCell(int ACol, int ARow, bool MoveAnchor);
    void MoveAnchor(int ACol, int ARow);
    void MoveTopLeft(int ALeft, int ATop);
    // Extends the selection by one cell in the given directions (left 1, right 2, up 4, down 8)
    // and scrolls so that the moved corner shows.
    virtual void TimedScroll(int Direction);
    int VisibleColCount() const;
    int VisibleRowCount() const;

    // ---- geometry (client coordinates; the widget sets the client size)
    void SetClientSize(int Width, int Height);
    int ClientWidth() const { return m_clientWidth; }
    int ClientHeight() const { return m_clientHeight; }
    int HorzScrollBarSpace = 0; // height of a shown horizontal scroll bar + 2, else 0
    int DataAreaHeight() const;
    QRect CellRect(int ACol, int ARow) const;
    TGridCoord MouseCoord(int X, int Y) const;
    int FixedExtentX() const;
    int FixedExtentY() const;
    int MaxLeftCol() const;
    int MaxTopRow() const;
    int LastVisibleCol() const; // last (partly) shown column, -1 when none
    int LastVisibleRow() const;

    // ---- colours, fonts and marks kept by position
    QColor GetColColor(int ACol) const;
    void SetColColor(int ACol, const QColor& Value);
    QColor GetRowColor(int ARow) const;
    bool HasRowColor(int ARow) const;
    bool HasColColor(int ACol) const;
    void SetRowColor(int ARow, const QColor& Value);
    TGridFont* GetRowFont(int ARow);
    bool HasRowFont(int ARow) const;
    void SetRowFont(int ARow, const TGridFont& Value);
    bool GetRowSelected(int ARow) const;
    void SetRowSelected(int ARow, bool Value);

    // ---- column and row operations
    void MoveColumn(int FromIndex, int ToIndex, bool Regroup = false);
    void MoveRow(int FromIndex, int ToIndex);
    void HideColumn(int ACol);
    // Hides the columns at these positions (taken before any of them moves) in one pass: they
    // end in the hidden tail in the order given, as HideColumn on each in turn would leave them,
    // without moving every column in between once per hidden column.
    void HideColumns(const std::vector<int>& Positions);
    void HideColumnByName(const QString& Name);
    void ShowColumn(int ACol);
    void FixColumn(int ACol);
    void UnfixColumn(int ACol);

    // Inserts (Amount > 0) or removes rows or columns at Index in the size tables, keeping the
    // current cell on the same data.
    void AdjustSize(int Index, int Amount, bool Rows);

    // ---- editing
    virtual void ShowEditor();
    virtual void HideEditor();
    void InvalidateEditor();
    virtual QString GetEditText(int ACol, int ARow) { return QString(); }
    virtual void SetEditText(int ACol, int ARow, const QString& Value) {}
    virtual bool CanEditShow() const;
    bool CanEditModify() const { return m_canModify; }
    virtual bool CanEditAcceptKey(QChar Key) const { return true; }
    virtual bool CanGridAcceptKey(int Key, Qt::KeyboardModifiers Shift) const { return true; }
    // The current column's edit mask; a blank mask of a text column allows DataWidth characters (at most 22).
    QString GetEditMask(int ACol, int ARow) const;
    virtual int GetEditLimit() const { return 0; }
    void SetCanModify(bool Value) { m_canModify = Value; }
    TGridCoord EditorCell() const { return m_editCell; }
    // The current column refuses Key: it becomes 0 (a code column upper-cases letters).
    void FilterCellKey(QChar& Key, const QString& EditorText) const;
    // Typed characters; the editor's text is given where the editor has it.
    virtual void KeyPress(QChar& Key);
    // Navigation keys (Qt key codes). Returns true when the key was used.
    virtual bool KeyDown(int Key, Qt::KeyboardModifiers Shift);

    // ---- number display and totals
    void FormatCellValue(int ACol, QString& Text) const;
    QString FormatCellValue(int ACol, const QString& Text) const
    {
        QString t = Text;
        FormatCellValue(ACol, t);
        return t;
    }
    QString GetColSumText(int ACol);
    QString NumberMask(const TGridCol* Column) const;

    // ---- header
    void LayoutHeaderColumns();
    std::vector<THeaderCell> HeaderCells();
    bool IsShownInHeader(int ACol) const;
    int SortClickedCol() const { return m_sortClickedCol; }
    int SortedCol() const { return m_sortedCol; }
    TSortDirection SortMarkDirection() const { return m_sortMarkDirection; }
    void SetSortMark(int ClickedCol, int SortedCol, TSortDirection Direction);

    // ---- bulk changes
    virtual void BeginUpdate();
    virtual void EndUpdate();

    // ---- events
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void()> OnEditing;
    std::function<void()> OnEdited;
    std::function<void(int ACol, int ARow, bool& CanSelect)> OnSelectCell;
    std::function<void(int ACol, bool& CanLock)> OnHeaderDblClick;
    std::function<void(int ACol, bool& CanLock)> OnSizeLineDblClick;
    std::function<void(int FromIndex, int ToIndex)> OnColumnMoved;
    std::function<void(int FromIndex, int ToIndex)> OnRowMoved;
    std::function<void(int ACol)> OnColumnSize;
    std::function<void()> OnTopLeftChanged;
    std::function<void(int ACol, int ARow, QString& Value)> OnGetEditText;
    std::function<void(int ACol, int ARow, QString& Value)> OnGetEditMask;
    std::function<void(int ACol, int ARow, const QString& Value)> OnSetEditText;
    std::function<void(QChar& Key)> OnKeyPress;
    std::function<void(int& Key, Qt::KeyboardModifiers Shift)> OnKeyDown;

    // Whether the grid has the focus; the widget answers from the window system.
    virtual bool GridHasFocus() const { return m_headlessFocus; }
    void SetHeadlessFocus(bool Value) { m_headlessFocus = Value; }

    // Clean the current cell of a date column before the current cell moves.
    void CleanDateCell();

protected:
    // Hooks the widget overrides.
    virtual void InvalidateGrid() {}
    virtual void InvalidateCell(int ACol, int ARow) {}
    virtual void InvalidateRow(int ARow) {}
    virtual void InvalidateHeader() { InvalidateGrid(); }
    virtual void InvalidateFooter() { InvalidateGrid(); }
    // The top-left cell moved from (OldLeft, OldTop) to where it is now.
    virtual void InvalidateScrolled(int OldLeft, int OldTop) { InvalidateGrid(); }
    virtual void UpdateEdit(bool Show = false) {}
    virtual void HideEdit() { m_editCell = {-1, -1}; }
    virtual bool HasEditor() const { return false; }
    virtual QString EditorText() const { return QString(); }
    virtual void ShowEditorChar(QChar Ch) { ShowEditor(); }
    virtual void EditorCaretToEnd() {}
    // Changes with every change of the stored cells; 0: unknown (totals are not cached).
    virtual quint64 DataGeneration() const { return 0; }
    // The data layer reports a change from generation Before to After: one cell's text (its
    // column's total moves by the difference), or an order of the rows that keeps every row
    // (Col < 0: every total stays). Any other change leaves the totals to be counted again.
    void CellTextChanged(int ACol, int ARow, const QString& Old, const QString& New, quint64 Before, quint64 After);
    void RowsReordered(quint64 Before, quint64 After);
    virtual void GeometryChanged() {}
    virtual void SetEnabledState(bool Value) { m_enabled = Value; }

    // Overridable steps of the engine.
    virtual bool SelectCell(int ACol, int ARow);
    virtual void ColumnMoved(int FromIndex, int ToIndex) {}
    // The columns were put in a new order at once: position i holds what was at Order[i].
    virtual void ColumnsReordered(const std::vector<int>& Order) {}
    virtual void RowMoved(int FromIndex, int ToIndex) {}
    virtual void LinkRowMoved(int FromIndex, int ToIndex) {}
    virtual void TopLeftChanged();
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void SizeChanged(int OldColCount, int OldRowCount) {}
    virtual void AutoSizeCol(int ACol) {}
    virtual void DrawHeaderHook() { InvalidateHeader(); }

    void ChangeSize(int NewColCount, int NewRowCount);
    void SetGridState(TGridState Value) { m_gridState = Value; }
    void AddMissingColumns();
    void MoveColumnAttributes(int FromIndex, int ToIndex);
    void ClampInView();
    void publishSelection(const TGridRect& Old);
    int firstHiddenPosition() const;
    int lastVisiblePosition() const;
    int displayWidth(int ACol) const;
    void moveSizeEntry(std::optional<std::vector<int>>& table, int from, int to, int def);
    template <typename T> static void moveVectorEntry(std::vector<T>& v, int from, int to);
    void setMarksToSelection();
    void tabMove(bool back);

    // Row-indexed lists that rows carry when the string grid sorts or deletes.
    std::vector<std::optional<QColor>> m_rowColors;
    std::vector<std::unique_ptr<TGridFont>> m_rowFonts;
    std::vector<quint8> m_rowMarks;

    TGridCoord m_editCell{-1, -1};
    bool m_editorMode = false;

private:
    int m_colCount = 0;
    int m_rowCount = 5;
    int m_fixedCols = 1;
    int m_fixedRows = 1;
    int m_defaultColWidth = 64;
    int m_defaultRowHeight = 18;
    int m_headerHeight = 18;
    int m_gridLineWidth = 1;
    int m_footerHeight = 30;
    std::optional<std::vector<int>> m_colWidths;
    std::optional<std::vector<int>> m_rowHeights;
    std::optional<std::vector<bool>> m_tabStops;
    TGridOptions m_options;
    bool m_readOnly = false;
    bool m_canModify = true;
    bool m_enabled = true;
    bool m_updating = false;
    int m_repaintsHeld = 0;
    TGridState m_gridState = gsNormal;
    bool m_headlessFocus = false;

    QColor m_color{Qt::white};
    QColor m_fixedColor{0xF0, 0xF0, 0xF0};
    QColor m_lineColor{0xC0, 0xC0, 0xC0};
    Qt::PenStyle m_lineStyle = Qt::SolidLine;
    QColor m_bkColor{Qt::white};
    QColor m_headerColor{0xF0, 0xF0, 0xF0};
    int m_ctl3DThickness = 1;
    bool m_drawZebra = true;
    QColor m_zebraColor = TColorToQColor(0xECFFE8);
    bool m_drawFooter = false;
    QColor m_footerColor = TColorToQColor(0xEEEED9);
    int m_captionSumCol = 1;
    QColor m_editFocusColor = TColorToQColor(0xFFF2E6);
    bool m_showLock = false;
    bool m_fixedRadixPoint = false;
    bool m_fixQuantityDecimal = false;
    bool m_fixPriceDecimal = false;
    bool m_fixTotalDecimal = false;
    bool m_fixTotal2Decimal = false;
    std::unique_ptr<TMoneyStyle> m_currencyStyle;
    QFont m_font;

    std::unique_ptr<TGridCols> m_cols;
    mutable std::vector<int> m_posOfId;   // where IndexOfColID last found each column id
    std::vector<std::optional<QColor>> m_colColors;

    int m_col = 1, m_row = 1;
    TGridCoord m_anchor{1, 1};
    int m_leftCol = 1, m_topRow = 1;
    int m_clientWidth = 0, m_clientHeight = 0;

    // A column's footer total, kept for the data generation it was counted at. While Exact, the
    // total is held in units of the shown decimals (each cell rounded to them first), so a cell
    // change moves it by the difference of the cell's two values, with no float residue.
    struct SumCache
    {
        quint64 Generation = 0;
        int Rows = 0;
        QString Mask;
        QString Text;
        bool Exact = false;
        qint64 Units = 0;   // the total in units of 10^-Decimals
        int Filled = 0;     // non-blank cells
        int Decimals = 0;
    };
    std::vector<SumCache> m_sumCache;
    void setSumText(SumCache& Cache) const;
    int m_sortClickedCol = -1;
    int m_sortedCol = -1;
    TSortDirection m_sortMarkDirection = sdAscending;

    friend class TStringExGrid;
};

// Whether Text reads as a date-time in the program's format (YYYY-MM-DD, optional hh:mm[:ss]).
bool IsDateTimeText(const QString& Text);
// Reads such a text; false when it is none.
bool ParseGridDateTime(const QString& Text, QDateTime& Result);
