/*
 * Filters a grid by clearing it and writing back matching rows from a stored snapshot. FilterRows
 * takes the snapshot while the grid is unfiltered, prepares the conditions and hands them to the
 * dialog, which a direct filter uses without showing it. bbFilterClick reads the conditions,
 * merges the visible rows into the snapshot if a filter is in force, then rebuilds or restores.
 * Row tags hold snapshot ids and Shown lists the ids on the grid, so edits, deletions and
 * additions can be told apart. The merge has to come first, because a rebuild clears the rows.
 */
#include "uGridFilter.h"
#include "uExEdit.h"
#include "uPinyin.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>

namespace {

// Parses by trying each format in turn and raises EGridError when none fits the whole text. With
// dateOnly a text that also has a time is refused.
QDateTime readDateTime(const QString& text, bool dateOnly)
{
    const QString t = text.trimmed();
    static const char* dateTimeFormats[] = {"yyyy-M-d H:m:s", "yyyy-M-d H:m", "yyyy/M/d H:m:s", "yyyy/M/d H:m"};
    static const char* dateFormats[] = {"yyyy-M-d", "yyyy/M/d", "yyyyMMdd"};
    if (!dateOnly)
        for (const char* f : dateTimeFormats) {
            const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
            if (dt.isValid())
                return dt;
        }
    // A date-time column gets here too, so a bare date such as 2024-3-5 counts as midnight of that
    // day.
    for (const char* f : dateFormats) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    throw EGridError(u'\'' + text + QStringLiteral("' is not a valid date"));
}

// Removes spaces and upper-cases the letters a to z, so "ab 1" and "AB1" compare equal. A
// date-time keeps its inner space, which readDateTime needs between date and time.
QString normalised(TDataTypePro Type, const QString& Text)
{
    if (Type == dpDateTime)
        return Text.trimmed();
    QString s;
    s.reserve(Text.size());
    for (QChar ch : Text) {
        if (ch == u' ')
            continue;
        s += (ch >= u'a' && ch <= u'z') ? QChar(ch.unicode() - 32) : ch;
    }
    return s;
}

bool isNumberText(const QString& Text)
{
    bool ok = false;
    Text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

// Fixed point makes equality exact after rounding: 1.23456 becomes 12346 and 1.5 becomes 15000.
// For dates one unit is 0.0001 day, or 8.64 seconds, so times closer than that can compare equal.
qint64 GridFilterValue(TDataTypePro Type, const QString& Text)
{
    if (Text.trimmed().isEmpty())
        return 0;
    double v = 0;
    if (Type == dpDateTime || Type == dpDate)
        v = DateTimeToDays(readDateTime(Text, Type == dpDate));
    else
        v = TextToFloatDef(Text, 0);
    return qRound64(v * 10000.0);
}

QString PinyinCodesUpper(const QString& Text)
{
    // Upper case and no spaces match what normalised does to the typed value, so the two can be
    // compared directly.
    QString s = GetPinYinCodeList(Text).toUpper();
    s.remove(u' ');
    return s;
}

// An empty value accepts every cell, even an empty one; this test must stay first. An empty cell
// then fails every operator, including 不包含 and <>. An operator that is not listed matches nothing.
bool MatchFilterCondition(TDataTypePro Type, const QString& Operator, const QString& Cell, const QString& Value)
{
    if (Value.isEmpty())
        return true;
    if (Cell.isEmpty())
        return false;
    const QString c = normalised(Type, Cell);
    const QString v = normalised(Type, Value);
    if (Operator == QStringLiteral("包含"))
        return c.contains(v) || PinyinCodesUpper(Cell).contains(v);
    if (Operator == QStringLiteral("不包含"))
        return !c.contains(v);
    // The typed value decides the kind of comparison: "1.0" equals a cell "1" by number, while
    // "ab" is compared as text. In a date column 20240305 reads as a number and so goes through
    // the date parser, whereas 2024-3-5 is compared as text.
    if (Operator == QLatin1String("="))
        return isNumberText(v) ? GridFilterValue(Type, c) == GridFilterValue(Type, v) : c == v;
    // Both sides are converted before the operator is looked at, so an unreadable date raises
    // EGridError out of this function.
    const qint64 a = GridFilterValue(Type, c), b = GridFilterValue(Type, v);
    if (Operator == QLatin1String("<>")) return a != b;
    if (Operator == QLatin1String(">=")) return a >= b;
    if (Operator == QLatin1String(">")) return a > b;
    if (Operator == QLatin1String("<=")) return a <= b;
    if (Operator == QLatin1String("<")) return a < b;
    return false;
}

// Creates the state on first use and keeps it on the grid, so conditions and snapshot outlast the
// dialog, which is built anew for each call.
TGridFilterState& GridFilterState(TStringExGridCore& Grid)
{
    if (!Grid.FilterState)
        Grid.FilterState = std::make_shared<TGridFilterState>();
    return *Grid.FilterState;
}

namespace {

QStringList rowTexts(const TStringExGridCore& Grid, int Row)
{
    QStringList t;
    for (int c = 0; c < Grid.ColCount(); ++c)
        t << Grid.GetCells(c, Row);
    return t;
}

// Copies what is needed to rebuild the row later. Colour and font stay unset unless the row has
// its own, and an Id of 0 means the row has no identity yet.
TFilterEntry entryOfRow(TStringExGridCore& Grid, int Row)
{
    TFilterEntry e;
    e.Id = Grid.RowTag(Row);
    e.Texts = rowTexts(Grid, Row);
    if (Grid.HasRowColor(Row))
        e.Color = Grid.GetRowColor(Row);
    if (Grid.HasRowFont(Row))
        e.Font = *Grid.GetRowFont(Row);
    if (Grid.LinkGrid())
        e.LinkTexts = rowTexts(*Grid.LinkGrid(), Row);
    return e;
}

// Grows the grid, and its linked grid, when the row does not exist yet. Texts beyond the present
// column count are dropped. Writing the id back as the tag lets MergeFilteredRows recognise the
// row afterwards.
void writeRow(TStringExGridCore& Grid, int Row, const TFilterEntry& e)
{
    if (Row >= Grid.RowCount())
        Grid.SetRowCount(Row + 1);
    for (int c = 0; c < e.Texts.size() && c < Grid.ColCount(); ++c)
        Grid.SetCells(c, Row, e.Texts[c]);
    if (e.Color)
        Grid.SetRowColor(Row, *e.Color);
    if (e.Font)
        Grid.SetRowFont(Row, *e.Font);
    if (TStringExGridCore* link = Grid.LinkGrid()) {
        if (Row >= link->RowCount())
            link->SetRowCount(Row + 1);
        for (int c = 0; c < e.LinkTexts.size() && c < link->ColCount(); ++c)
            link->SetCells(c, Row, e.LinkTexts[c]);
    }
    Grid.SetRowTag(Row, e.Id);
}

bool blank(const QStringList& texts)
{
    for (const QString& t : texts)
        if (!t.trimmed().isEmpty())
            return false;
    return true;
}

void clearRows(TStringExGridCore& Grid)
{
    // The flag is carried across the clearing, because bbFilterClick and FilterRows use it to tell
    // whether a filter is in force.
    const bool unfiltered = Grid.Unfiltered;
    Grid.ClearData();
    // The linked grid is cleared here only when CreateLinkGrid() is false.
    if (Grid.LinkGrid() && !Grid.CreateLinkGrid())
        Grid.LinkGrid()->ClearData();
    Grid.Unfiltered = unfiltered;
}

} // namespace

void TakeFilterSnapshot(TStringExGridCore& Grid)
{
    TGridFilterState& s = GridFilterState(Grid);
    s.FilterSnapshot.clear();
    s.Shown.clear();
    for (int r = 1; r < Grid.RowCount(); ++r) {
        // The tag is set before entryOfRow reads it. NextId is not reset between snapshots, so an
        // old id is not handed out again, and it starts at 1 because 0 means no id.
        Grid.SetRowTag(r, s.NextId++);
        s.FilterSnapshot.push_back(entryOfRow(Grid, r));
    }
}

// Rebuilds the snapshot in its old order: hidden entries stay, shown ones are replaced by their
// present row or dropped if gone, and new rows follow the known row above them. With entries 1, 2,
// 3, 4 of which 2 and 4 are shown, deleting 4 and adding a row below 2 gives 1, 2, 5, 3.
void MergeFilteredRows(TStringExGridCore& Grid)
{
    TGridFilterState& s = GridFilterState(Grid);
    std::map<int, TFilterEntry> shownNow;     // id -> the row as it is now
    std::map<int, std::vector<TFilterEntry>> added; // rows without an id, after the id above them (0: none)
    int lastId = 0;
    for (int r = 1; r < Grid.RowCount(); ++r) {
        TFilterEntry e = entryOfRow(Grid, r);
        // A second row with the same id fails this test and is treated as new, so copied tags
        // cannot overwrite an entry. A known row whose texts were emptied still counts as edited;
        // only unknown blank rows are dropped.
        if (e.Id != 0 && s.Shown.count(e.Id) && !shownNow.count(e.Id)) {
            lastId = e.Id;
            shownNow.emplace(e.Id, std::move(e));
        } else if (!blank(e.Texts)) {
            e.Id = s.NextId++;
            added[lastId].push_back(std::move(e));
        }
    }
    std::vector<TFilterEntry> merged;
    auto addAfter = [&](int id) {
        auto it = added.find(id);
        if (it == added.end())
            return;
        for (auto& e : it->second)
            merged.push_back(std::move(e));
        // Erasing what was placed leaves in the map just the rows whose anchor is not in the
        // snapshot; the last loop appends those so they are not lost.
        added.erase(it);
    };
    addAfter(0);
    for (auto& e : s.FilterSnapshot) {
        const int id = e.Id;
        if (s.Shown.count(id)) {
            auto it = shownNow.find(e.Id);
            if (it != shownNow.end())
                merged.push_back(std::move(it->second)); // edited in place; a row no longer there was deleted
        } else {
            merged.push_back(std::move(e));
        }
        addAfter(id);
    }
    for (auto& [id, rows] : added)
        for (auto& e : rows)
            merged.push_back(std::move(e));
    s.FilterSnapshot = std::move(merged);
    // Nothing counts as shown until the next rebuild. A second merge before that would take every
    // filled row on the grid as new and duplicate it.
    s.Shown.clear();
}

// Writes the whole snapshot back from row 1 on. Shown is emptied, and FilterRows marks the grid
// unfiltered afterwards.
void RestoreAllRows(TStringExGridCore& Grid)
{
    TGridFilterState& s = GridFilterState(Grid);
    Grid.BeginUpdate();
    clearRows(Grid);
    int r = 1;
    for (const TFilterEntry& e : s.FilterSnapshot)
        writeRow(Grid, r++, e);
    s.Shown.clear();
    Grid.EndUpdate();
}

// Conditions apply strictly in sequence, without precedence. A plain or 或者 line adds matches from
// the pool, and a 并且 line makes the rows found so far the new pool. So A, 或者 B, 并且 C means (A or
// B) and C. Rows come out grouped by the line that matched them, not in snapshot order.
void ApplyGridFilter(TStringExGridCore& Grid, const std::array<QStringList, 21>& Conditions)
{
    TGridFilterState& s = GridFilterState(Grid);
    // The destructor ends the update even when an unreadable date raises an exception halfway.
    struct Guard
    {
        TStringExGridCore& g;
        ~Guard() { g.EndUpdate(); }
    } guard{Grid};
    Grid.BeginUpdate();
    clearRows(Grid);
    // Works on a copy, since the Taken marks and the narrowing by 并且 must not touch the snapshot
    // that later merges and restores rely on.
    std::vector<TFilterEntry> pool = s.FilterSnapshot;
    s.Shown.clear();
    int out = 1;
    for (int i = 1; i <= 20; ++i) {
        const QStringList& c = Conditions[size_t(i)];
        auto item = [&](int k) { return k < c.size() ? c[k] : QString(); };
        const int col = Grid.IndexOfColCaption(item(1));
        // On the first line this would take the freshly cleared grid as its pool, which is why the
        // first relation is left empty and locked in the dialog.
        if (item(0) == QStringLiteral("并且")) {
            pool.clear();
            for (int r = 1; r < Grid.RowCount(); ++r)
                pool.push_back(entryOfRow(Grid, r));
            clearRows(Grid);
            s.Shown.clear();
            out = 1;
        }
        if (col < 0)
            continue;
        const TDataTypePro type = Grid.GridCols()->Items(col)->DataTypePro();
        for (TFilterEntry& e : pool) {
            // A row that an earlier line already added is skipped, so 或者 does not show it twice.
            if (e.Taken)
                continue;
            if (MatchFilterCondition(type, item(2), col < e.Texts.size() ? e.Texts[col] : QString(), item(3))) {
                writeRow(Grid, out++, e);
                if (e.Id)
                    s.Shown.insert(e.Id);
                e.Taken = true;
            }
        }
    }
}

void FilterRows(TStringExGridCore& Grid, bool Direct, const QString& Text)
{
    TGridFilterState& s = GridFilterState(Grid);
    // Only an unfiltered grid holds all rows; a snapshot taken under a filter would lose the
    // hidden ones.
    if (Grid.Unfiltered)
        TakeFilterSnapshot(Grid);
    // A direct filter, and the dialog on an unfiltered grid, start from fresh conditions: one "包含"
    // line per data column (at most 20), the direct filter's text in any of them ("或者"), the
    // dialog's blank lines all to hold ("并且"). A direct filter without text leaves none.
    if (Direct || Grid.Unfiltered) {
        for (auto& c : s.FilterConditions)
            c.clear();
        if (!Direct || !Text.isEmpty()) {
            const QString joiner = Direct ? QStringLiteral("或者") : QStringLiteral("并且");
            const QString value = Direct ? Text : QString();
            const int last = qMin(Grid.ColCount() - 1, 20);
            int n = 1;
            for (int j = Grid.FixedCols(); j <= last && n <= 20; ++j, ++n)
                s.FilterConditions[size_t(n)] = {n == 1 ? QString() : joiner, Grid.GridCols()->Items(j)->Caption(),
                                                 QStringLiteral("包含"), value};
        }
    }
    TfrmGridFilter dlg(&Grid, dynamic_cast<QWidget*>(&Grid));
    dlg.Conditions = s.FilterConditions;
    // Has to run before bbFilterClick, which reads the cells of the dialog's grid and overwrites
    // Conditions with them.
    dlg.LoadConditions();
    if (Direct)
        dlg.bbFilterClick();
    else
        seam::askModal({QStringLiteral("TfrmGridFilter"), dlg.windowTitle(), QString(), QString(), QString(), {}},
                       [&]() -> QVariant { return dlg.exec(); });
    s.FilterConditions = dlg.Conditions;
    // A condition without a value matches everything, so only values decide whether a filter is in
    // force. When there is none, the next call takes a new snapshot.
    bool any = false;
    for (const QStringList& c : s.FilterConditions)
        any = any || (c.size() > 3 && !c[3].isEmpty());
    Grid.Unfiltered = !any;
}

// ---------------------------------------------------------------- the dialog

TfrmGridFilter::TfrmGridFilter(TStringExGridCore* Grid, QWidget* Parent)
    : QDialog(Parent, Qt::Tool), m_grid(Grid)
{
    setObjectName(QStringLiteral("frmGridFilter"));
    setWindowTitle(QStringLiteral("表格过滤"));
    // Row 0 shows the captions and rows 1 to 20 line up with the indexes of Conditions.
    m_exGrid = new TStringExGrid(this);
    m_exGrid->setObjectName(QStringLiteral("ExGrid"));
    m_exGrid->SetColCount(4);
    m_exGrid->SetFixedCols(0);
    m_exGrid->SetRowCount(21);
    m_exGrid->SetDefaultRowHeight(16);
    m_exGrid->SetRowHeights(0, 16);
    m_exGrid->SetCtl3DThickNess(2);
    m_exGrid->SetColor(palette().color(QPalette::Base));
    m_exGrid->SetDrawZebra(false);
    m_exGrid->SetOptions(m_exGrid->Options() | goEditing);
    m_exGrid->CanHeaderMenu = false;
    m_exGrid->SetCanHeaderMenu(false);
    const QStringList captions{QStringLiteral("关系"), QStringLiteral("字段名称"), QStringLiteral("操作符"), QStringLiteral("内容")};
    const int widths[] = {60, 150, 70, 160};
    for (int i = 0; i < 4; ++i) {
        TGridCol* c = m_exGrid->GridCols()->Items(i);
        c->SetCaption(captions[i]);
        m_exGrid->SetColWidths(i, widths[i]);
        c->Width = widths[i];
        if (i < 3)
            c->SetControlType(ctCombo);
    }
    m_exGrid->GridCols()->Items(0)->SetComboItems({QStringLiteral("并且"), QStringLiteral("或者")});
    m_exGrid->GridCols()->Items(2)->SetComboItems(FilterOperators());
    // Read-only applies to the whole grid, so it is set again on each selection; only the relation
    // of the first condition ends up locked.
    m_exGrid->OnSelectCell = [this](int c, int r, bool&) { m_exGrid->SetReadOnly(c == 0 && r == 1); };

    auto* clear = new QPushButton(QStringLiteral("清空"), this);
    clear->setObjectName(QStringLiteral("BitBtn1"));
    clear->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("bbFilter"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("bbCancel"));
    cancel->setAutoDefault(false);
    connect(clear, &QPushButton::clicked, this, &TfrmGridFilter::BitBtn1Click);
    // Accepts only after a successful filter, so a bad date leaves the dialog open for correction.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (bbFilterClick())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* top = new QVBoxLayout(this);
    top->addWidget(m_exGrid, 1);
    top->addLayout(buttons);
    resize(500, 440);
}

void TfrmGridFilter::LoadConditions()
{
    // Editing stays locked until OnSelectCell decides for the selected cell.
    m_exGrid->SetReadOnly(true);
    QStringList fields;
    for (int j = m_grid->FixedCols(); j < m_grid->ColCount(); ++j)
        fields << m_grid->GridCols()->Items(j)->Caption();
    m_exGrid->GridCols()->Items(1)->SetComboItems(fields);
    // Missing parts are written as empty texts, so nothing from an earlier load remains.
    for (int i = 1; i <= 20; ++i)
        for (int k = 0; k < 4; ++k)
            m_exGrid->SetCells(k, i, k < Conditions[size_t(i)].size() ? Conditions[size_t(i)][k] : QString());
}

bool TfrmGridFilter::bbFilterClick()
{
    bool any = false;
    for (int i = 1; i <= 20; ++i) {
        QStringList c;
        for (int k = 0; k < 4; ++k)
            c << m_exGrid->GetCells(k, i);
        any = any || !c[3].isEmpty();
        Conditions[size_t(i)] = c;
    }
    // Both branches below clear the rows, so edits must be saved first. After a failed attempt the
    // flag is false, and the next press merges the partial result by its Shown ids.
    if (!m_grid->Unfiltered)
        MergeFilteredRows(*m_grid);
    try {
        if (any)
            ApplyGridFilter(*m_grid, Conditions);
        else
            RestoreAllRows(*m_grid);
    } catch (const EGridError& e) {
        // The rows produced so far stay; the dialog stays open.
        m_grid->Unfiltered = false;
        ShowMsg(QStringLiteral("提示"), e.Message(), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    }
    return true;
}

// Empties the condition cells only. The filtered grid changes when the user confirms, and with no
// values left that restores all rows.
void TfrmGridFilter::BitBtn1Click()
{
    for (int i = 1; i <= 20; ++i)
        for (int k = 0; k < 4; ++k)
            m_exGrid->SetCells(k, i, QString());
}
