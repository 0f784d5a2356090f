#pragma once
// Filtering a grid: up to 20 conditions (relation, column caption, operator, value) over a
// snapshot of the grid's rows taken at the first filter. Rows edited or added while a filter
// is in force are put back into the snapshot before the next rebuild, so clearing the
// filter brings them back with the rest. The dialog `TfrmGridFilter` edits the conditions.
#include "uGridCol.h"

#include <QDialog>
#include <QStringList>
#include <array>
#include <optional>
#include <set>
#include <vector>

class TStringExGridCore;
class TStringExGrid;

struct TFilterEntry
{
    int Id = 0;                    // the row identity the grid carries (RowTag)
    QStringList Texts;             // by column position
    std::optional<QColor> Color;
    std::optional<TGridFont> Font;
    QStringList LinkTexts;         // the linked grid's row
    bool Taken = false;
};

struct TGridFilterState
{
    std::vector<TFilterEntry> FilterSnapshot; // each entry carries its linked-grid row too
    // Entries 1..20 are used; each empty or (relation, caption, operator, value).
    std::array<QStringList, 21> FilterConditions;
    std::set<int> Shown; // ids the last filter put on the grid
    int NextId = 1;
};

inline const QStringList& FilterOperators()
{
    static const QStringList ops{QStringLiteral("包含"), QStringLiteral("不包含"), QStringLiteral("="), QStringLiteral("<>"),
                                 QStringLiteral(">="), QStringLiteral(">"), QStringLiteral("<="), QStringLiteral("<")};
    return ops;
}

// A text as the filter compares it: blank 0; a date-time or date column's text as days
// (raises EGridError when it is no date); else the number (0 when none); 4 decimals, fixed point.
qint64 GridFilterValue(TDataTypePro Type, const QString& Text);
// Pinyin initials of a cell text, upper-cased, spaces removed (one code per line).
QString PinyinCodesUpper(const QString& Text);
bool MatchFilterCondition(TDataTypePro Type, const QString& Operator, const QString& Cell, const QString& Value);

TGridFilterState& GridFilterState(TStringExGridCore& Grid);
// Snapshot of rows 1 .. RowCount-1 (ids set on the rows).
void TakeFilterSnapshot(TStringExGridCore& Grid);
// While a filter is in force: the shown rows (edited, added, deleted) back into the snapshot.
void MergeFilteredRows(TStringExGridCore& Grid);
void RestoreAllRows(TStringExGridCore& Grid);
// Rebuilds the rows from the snapshot by the conditions; raises on an unreadable date.
void ApplyGridFilter(TStringExGridCore& Grid, const std::array<QStringList, 21>& Conditions);
// The header menu (Direct false: the dialog) and the drop-down combo (Direct true, the typed text).
void FilterRows(TStringExGridCore& Grid, bool Direct, const QString& Text);

class TfrmGridFilter : public QDialog
{
    Q_OBJECT
public:
    TfrmGridFilter(TStringExGridCore* Grid, QWidget* Parent);
    TStringExGrid* ExGrid() const { return m_exGrid; }
    std::array<QStringList, 21> Conditions;
    void LoadConditions();
    // Copies the rows into Conditions and filters (or restores); false when a value could not be read.
    bool bbFilterClick();
    void BitBtn1Click();

private:
    TStringExGridCore* m_grid;
    TStringExGrid* m_exGrid;
};
