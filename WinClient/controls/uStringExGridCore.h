#pragma once
#include <vector>
// The string grid without a window: the sparse cell store addressed by position or by
// column ID, row operations, the linked grid of hidden per-row values, row sorting,
// cell text display and column fitting. `TStringExGrid` (the widget) derives from it.
#include "uExGridCore.h"

#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>
#include <span>

class TStringExGridCore;

// The text a figure hidden from the operator shows ("..."): a
// number cell holding it paints it as it is.
inline constexpr const char* kMaskedCellText = "...";

class TClientDataSet;
struct TGridFilterState;

// A view of one row (index: column position) or one column (index: row) of a grid.
class TStringExGridStrings
{
public:
    TStringExGridStrings(TStringExGridCore* Grid, bool IsRow, int Index)
        : m_grid(Grid), m_isRow(IsRow), m_index(Index) {}
    int Count() const;
    QString Strings(int i) const;
    void SetStrings(int i, const QString& Value);
    QObject* Objects(int i) const;
    void SetObjects(int i, QObject* Value);
    int Add(const QString& Text);
    void Insert(int i, const QString& Text); // raises: a grid view has fixed slots
    void Delete(int i);                      // raises
    void Clear();
    void Assign(const QStringList& Source);
    void Assign(const TStringExGridStrings& Source);
    void BeginUpdate();
    void EndUpdate();

private:
    TStringExGridCore* m_grid;
    bool m_isRow;
    int m_index;
};

enum TSortStyle { ssAutomatic, ssNormal, ssNumeric, ssNumericExtended, ssDateTime, ssTime, ssCustom };

struct TSortOptions
{
    bool CanSort = true;
    QString SecondaryIndex;
    TSortStyle SortStyle = ssCustom;
    bool SortCaseSensitive = false;
    int SortCol = 0;
    TSortDirection SortDirection = sdAscending;
    bool UpdateOnSizeChange = false;
};

class TStringExGridCore : public TExGridCore
{
public:
    TStringExGridCore();
    ~TStringExGridCore() override;

    // ---- cells by position
    QString GetCells(int ACol, int ARow) const;
    void SetCells(int ACol, int ARow, const QString& Value);
    // A data row's texts from column 0 on, as SetCells would write them one by one: a list
    // written whole into emptied rows then costs no bookkeeping per cell (totals are counted
    // afresh at the next paint).
    void SetRowTexts(int ARow, std::vector<QString>&& Texts);
    // The same from the texts in place (they are moved from, left empty).
    void SetRowTexts(int ARow, std::span<QString> Texts);
    QString Cells(int ACol, int ARow) const { return GetCells(ACol, ARow); }
    QObject* GetObjects(int ACol, int ARow) const;
    void SetObjects(int ACol, int ARow, QObject* Value);
    TStringExGridStrings* GetRows(int ARow);
    TStringExGridStrings* GetCols(int ACol);
    void SetRows(int ARow, const QStringList& Strings);

    // ---- cells by column ID
    QString GetCellByColID(int ID, int ARow) const;
    void SetCellByColID(int ID, int ARow, const QString& Value);
    int GetCurColID() const;
    void SetColByID(int ID);

    // ---- rows
    bool InsertRow(int ARow);
    bool AddRow(int ARow) { return InsertRow(ARow); }
    bool DeleteRow(int ARow);
    void ClearRow(int ARow);
    void ClearData();
    void ResetToTwoColumns();
    bool IsRowEmpty(int ARow) const;
    int LocateRow(int ACol, const QString& Text) const;
    bool FillFromDataSet();
    bool StoredRowHasData(int ARow) const;
    qsizetype StoredCellCount() const;

    void SetRowCount(int Value) override;

    // ---- linked grid
    TStringExGridCore* LinkGrid() const { return m_linkGrid; }
    void SetLinkGrid(TStringExGridCore* Value);
    bool CreateLinkGrid() const { return m_createLinkGrid; }
    void SetCreateLinkGrid(bool Value);

    // ---- sorting
    TSortOptions SortOptions;
    void SortByCol(int ACol);
    int GetSortRowCount(int ACol) const;
    static TSortStyle SortStyleOfColumn(TDataTypePro Type);
    TSortStyle DetectSortStyle(int ACol, int LastRow) const;
    // Header click: the direction and mark as a click on column ACol sets them, then the sort.
    void HeaderClickSort(int ACol);

    // ---- column set-up and fitting
    bool InitColumns(int ColCount, const QStringList& ColNames, const QStringList& Captions,
                     const std::vector<int>& Widths = {}, const std::vector<int>& Visibles = {},
                     const std::vector<int>& SystemIDs = {}, const std::vector<int>& ReadOnlys = {},
                     const std::vector<int>& FixedVisibles = {});
    void AutoSizeCol(int ACol) override;
    void AutoFitColWidths();
    // Every shown text or date column as wide as the texts of rows First to Last need in the grid's
    // font (never narrower than it is, at most MaxWidth): a name or a date is not cut.
    void WidenColumnsToCells(int First, int Last, int MaxWidth = 480);
    // Text drawn in a data cell (number display, order numbers); writes the formatted
    // text of a non-zero number back into the cell.
    QString DisplayText(int ACol, int ARow);
    double GetCellFloatByColName(const QString& Name, int ARow) const;

    // ---- editing through the cell store
    QString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const QString& Value) override;

    // ---- properties of the string grid
    QString FileNameSaved;
    bool CanHeaderMenu = true;
    TClientDataSet* DataSet = nullptr; // source of FillFromDataSet
    bool AutoColWidth = true;
    int PrintFixCols = 1;
    int VersionTag = 0, GradingTag = 0, PositionTag = 0;
    int Tag = 0;
    bool Unfiltered = true;
    bool LayoutChanged = false;
    // Saved layouts: the grid's key in the layouts file (empty until LoadColLayout ran),
    // the layout number in use (0..4) and whether the dialog's restore forbids writing.
    QString LayoutKey;
    int LayoutNo = 0;
    bool NoLayoutSave = false;
    // Find state: entry of the find dialog's column list, direction (0 all, 1 up, 2 down), text.
    int FindColumn = 0;
    int FindDirection = 0;
    QString FindText;
    // Filter state (snapshot and conditions), made at the first filter.
    std::shared_ptr<TGridFilterState> FilterState;
    // An identity a row carries through moves, sorts and deletions (0: none); the filter
    // uses it to put rows edited under a filter back where they came from.
    int RowTag(int ARow) const;
    void SetRowTag(int ARow, int Tag);
    int RememberedCol = -1;
    QString Name;
    std::function<void(int Row, bool& CanAddDel)> OnRowAdding;
    std::function<void(int Row, bool& CanAddDel)> OnRowDeleting;

protected:
    bool SelectCell(int ACol, int ARow) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void ColumnsReordered(const std::vector<int>& Order) override;
    void RowMoved(int FromIndex, int ToIndex) override;
    void LinkRowMoved(int FromIndex, int ToIndex) override;
    // Makes the grid's own linked grid; the widget makes a hidden widget grid.
    virtual TStringExGridCore* NewLinkGrid();
    // Empties the in-place editor's text (ClearData).
    virtual void ClearEditorText() {}
    // Width of the vertical scroll bar + 2 when it shows, else 0.
    virtual int VertScrollBarSpace() const { return 0; }
    virtual int TextWidth(const QString& Text) const;
    void cellChanged(int ACol, int ARow);
    quint64 DataGeneration() const override { return m_generation; }

private:
    struct Cell
    {
        QString Text;
        QObject* Object = nullptr;
        bool empty() const { return Text.isEmpty() && Object == nullptr; }
    };
    // A row is kept in the store itself, so that a written row costs the one allocation of its
    // cells; a row with neither cells nor a tag counts as absent.
    struct RowData
    {
        std::vector<Cell> Cells; // indexed by column position, as far as written
        int Used = 0;            // cells holding text or an object
        int Tag = 0;             // see RowTag
        bool live() const { return !Cells.empty() || Tag != 0; }
    };
    friend class TStringExGridStrings;

    RowData* row(int ARow) const;
    const QString& cellRef(int ACol, int ARow) const;
    void store(int ACol, int ARow, const QString* Text, QObject* const* Object);
    void storeCell(int ACol, int ARow, const QString* Text, QObject* const* Object);
    void permuteRows(const std::vector<int>& order, int first);
    void throwListIndex(int Index) const;

    std::vector<RowData> m_store;
    quint64 m_generation = 1;
    std::map<std::pair<bool, int>, std::unique_ptr<TStringExGridStrings>> m_views;
    int m_viewUpdate = 0;
    bool m_changePending = false;
    int m_editUpdate = 0;
    TStringExGridCore* m_linkGrid = nullptr;
    std::unique_ptr<TStringExGridCore> m_ownLinkGrid;
    bool m_createLinkGrid = false;
};
