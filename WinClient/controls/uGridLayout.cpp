/*
 * Saves and restores the column layout of a grid: IDs, captions, widths, order and visibility. A
 * layout lives in an ini section named after the form, the grid and one of five style numbers, as
 * comma lists with one item per column. LoadColLayout builds the key and applies the saved lists,
 * and SaveColLayout writes them. The ID list must be read first, because it tells which column
 * each item of the other lists belongs to. TfrmGridCustom edits a copy of the columns as rows and
 * changes the grid only when it is saved.
 */
#include "uGridLayout.h"
#include "uIniFile.h"
#include "uInplaceEdit.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

QString GridLayoutFileName() { return QDir(GetExeDir()).filePath(QStringLiteral("WinGrid.Dat")); }

// The caption is cut at the first "【", so text that varies behind it does not change the key:
// "订单【001】" with grid "Grid1" and suffix "A" gives "订单_Grid1_A". Changing this form would orphan
// the layouts already saved.
QString MakeGridLayoutKey(const QString& FormCaption, const QString& GridName, const QString& Suffix)
{
    QString caption = FormCaption.trimmed();
    const int cut = caption.indexOf(QStringLiteral("【"));
    if (cut >= 0)
        caption = caption.left(cut);
    return caption + u'_' + GridName + u'_' + Suffix;
}

// Quotes an item only where SplitLayoutList would otherwise misread it. The text a,b becomes "a,b"
// in quotes, with inner quotes doubled, while 5" stays as it is because a quote that is not at the
// start is read literally.
QString JoinLayoutItem(const QString& Item)
{
    if (!Item.contains(u',') && !Item.startsWith(u'"'))
        return Item;
    QString q = Item;
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// Undoes JoinLayoutItem. Empty items are kept, since the position of an item decides its column:
// "a,,b" gives three items, and an empty list gives one empty item.
QStringList SplitLayoutList(const QString& List)
{
    // Every item is ended by ","; a quoted item runs to its closing quote.
    const QString s = List + u',';
    QStringList items;
    QString cur;
    bool quoted = false, atStart = true;
    for (int i = 0; i < s.size(); ++i) {
        const QChar ch = s.at(i);
        if (quoted) {
            if (ch == u'"') {
                // Two quotes in a row inside a quoted item stand for one; the second is skipped so
                // that it does not end the item.
                if (i + 1 < s.size() && s.at(i + 1) == u'"') {
                    cur += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += ch;
            }
        } else if (ch == u',') {
            items << cur;
            cur.clear();
            atStart = true;
            continue;
        } else if (ch == u'"' && atStart) {
            // A quote opens a quoted item only as its first character, so captions with a quote
            // further in need no escaping.
            quoted = true;
        } else {
            cur += ch;
        }
        atStart = false;
    }
    if (quoted && !cur.isEmpty())
        items << cur; // an unclosed quote: keep what there was
    return items;
}

// Applies one saved list to the grid. Table maps the slot of an item to a column ID; the lkIndex
// pass fills it and the later passes read it, so the same Table must go through all of them.
// Positions are looked up again by ID for each item, which keeps the mapping right while columns
// move or hide.
void ReadLayoutList(TStringExGridCore& Grid, TLayoutListKind Kind, const QString& List, std::vector<int>& Table)
{
    const int count = Grid.ColCount();
    if (int(Table.size()) < count)
        Table.resize(size_t(count), 0);
    size_t k = 0;
    for (const QString& item : SplitLayoutList(List)) {
        // Items beyond the grid's column count have no slot and are ignored.
        if (k >= size_t(count)) {
            ++k;
            continue;
        }
        const int p = Grid.IndexOfColID(Table[k]);
        TGridCol* col = p >= 0 ? Grid.GridCols()->Items(p) : nullptr;
        if (col && col->IsSystemID)
            continue; // dropped, the slot stays
        // A blank item leaves its column as it is. Except for lkIndex, a column that is not found
        // or stands at position 0 is skipped too, so col is never null in the cases below that use
        // it.
        if (item.trimmed().isEmpty() || (Kind != lkIndex && p <= 0)) {
            ++k;
            continue;
        }
        switch (Kind) {
        case lkIndex: {
            bool ok = false;
            const int id = item.trimmed().toInt(&ok);
            Table[k] = ok ? id : -1;
            break;
        }
        case lkCaption:
            if (col->SaveColCustom) {
                // The caption being replaced is kept as the default one, which the dialog shows as
                // the default name and can restore. The order of these two lines matters.
                col->DefaultCaption = col->Caption();
                col->SetCaption(item);
            }
            break;
        case lkWidth: {
            bool ok = false;
            const int w = item.trimmed().toInt(&ok);
            // Hidden columns are saved with width -1. They are skipped here and keep their present
            // width until the lkVisible pass hides them.
            if (ok && w > 0) {
                col->Width = w;
                Grid.SetColWidths(p, w);
            }
            break;
        }
        case lkOrder:
            // Slots are settled from left to right, so a column only ever moves left. With IDs
            // 0,1,2 on screen and 0,2,1 saved, slot 1 pulls ID 2 from position 2 to 1, and ID 1 is
            // then already in place. The text of the item is not used.
            if (int(k) < p)
                Grid.MoveColumn(p, int(k));
            break;
        case lkVisible:
            // Only "0" acts; other values do not show a column that is already hidden.
            if (item.trimmed() == QLatin1String("0"))
                Grid.HideColumn(p);
            break;
        }
        ++k;
    }
}

// Builds one list from the columns in screen order, leaving out system columns. Since the lists
// share this order, the ID list also records the column order, and no separate list is saved for
// it.
QString WriteLayoutList(const TStringExGridCore& Grid, TLayoutListKind Kind)
{
    QString out;
    for (int p = 0; p < Grid.ColCount() && p < Grid.GridCols()->Count(); ++p) {
        const TGridCol* col = Grid.GridCols()->Items(p);
        if (col->IsSystemID)
            continue;
        QString item;
        const int width = Grid.ColWidths(p);
        switch (Kind) {
        case lkIndex: item = QString::number(col->ColIndex); break;
        case lkCaption: item = JoinLayoutItem(col->Caption()); break;
        // A negative width is the mark of a hidden column.
        case lkVisible: item = width < 0 ? QStringLiteral("0") : QStringLiteral("1"); break;
        case lkWidth:
        case lkOrder: item = width <= -1 ? QStringLiteral("-1") : QString::number(width); break;
        }
        if (p > 0)
            out += u',';
        out += item;
    }
    return out;
}

static QString sectionOf(const QString& Key, int No) { return Key + u'_' + QString::number(No); }

// Loads the style last chosen for this grid and returns whether a layout was applied. LayoutKey
// must be set before the call. LayoutNo is set even when false is returned, so a later save goes
// to that style.
bool ApplySavedLayout(TStringExGridCore& Grid, TIniFile& Ini)
{
    Grid.LayoutNo = qBound(0, Ini.ReadInteger(QStringLiteral("MasterSetup"), Grid.LayoutKey, 0), 4);
    const QString section = sectionOf(Grid.LayoutKey, Grid.LayoutNo);
    const int count = Ini.ReadInteger(section, QStringLiteral("ColCount"), 0);
    // A layout saved with a different number of columns is not applied, as its items could land on
    // the wrong columns.
    if (count <= 0 || count != Grid.ColCount())
        return false;
    std::vector<int> table(size_t(Grid.ColCount()), 0);
    Grid.BeginUpdate();
    // The IDs come first because the other passes depend on them. The passes share one update
    // block, so it ends only after the last of them.
    ReadLayoutList(Grid, lkIndex, Ini.ReadString(section, QStringLiteral("ColIndex"), QString()), table);
    ReadLayoutList(Grid, lkCaption, Ini.ReadString(section, QStringLiteral("ColCaption"), QString()), table);
    const QString widths = Ini.ReadString(section, QStringLiteral("ColWidth"), QString());
    ReadLayoutList(Grid, lkWidth, widths, table);
    // The order pass needs just one filled item per slot, so it reuses the width list. It runs
    // only where the user is allowed to move columns.
    if (Grid.Options() & goColMoving)
        ReadLayoutList(Grid, lkOrder, widths, table);
    // The key is spelled "ColVisibe" in each place that reads or writes it. Another spelling in
    // one of them would lose the saved visibility.
    ReadLayoutList(Grid, lkVisible, Ini.ReadString(section, QStringLiteral("ColVisibe"), QString()), table);
    Grid.EndUpdate();
    return true;
}

// Writes the current columns to the section of the current style and records that style as the
// chosen one. Does nothing without a key or while NoLayoutSave is set. Throws EGridError with the
// file name when the file cannot be written, so callers must expect that.
void SaveColLayout(TStringExGridCore& Grid)
{
    if (Grid.LayoutKey.isEmpty() || Grid.NoLayoutSave)
        return;
    TIniFile ini(GridLayoutFileName());
    // The values are gathered first and written together by UpdateFile, whose result is the one
    // checked for failure.
    ini.setAutoSave(false);
    ini.WriteInteger(QStringLiteral("MasterSetup"), Grid.LayoutKey, Grid.LayoutNo);
    const QString section = sectionOf(Grid.LayoutKey, Grid.LayoutNo);
    ini.WriteInteger(section, QStringLiteral("ColCount"), Grid.ColCount());
    ini.WriteString(section, QStringLiteral("ColIndex"), WriteLayoutList(Grid, lkIndex));
    ini.WriteString(section, QStringLiteral("ColCaption"), WriteLayoutList(Grid, lkCaption));
    ini.WriteString(section, QStringLiteral("ColVisibe"), WriteLayoutList(Grid, lkVisible));
    ini.WriteString(section, QStringLiteral("ColWidth"), WriteLayoutList(Grid, lkWidth));
    if (!ini.UpdateFile())
        throw EGridError(QStringLiteral("不能写入文件 ") + GridLayoutFileName() + u' ' + ini.lastError());
}

// The form a grid belongs to: its window, or the form inside an MDI sub-window. The main
// window's caption names whichever child is active, so a child's grids are keyed by the
// child's own caption, the same whichever window is in front when the grid is set up.
static QWidget* layoutForm(QWidget* Grid)
{
    for (QWidget* p = Grid->parentWidget(); p; p = p->parentWidget())
        if (p->isWindow() || (p->parentWidget() && p->parentWidget()->inherits("QMdiSubWindow")))
            return p;
    return nullptr;
}

// Prepares the columns of a grid on its form: key, saved layout, system columns, widths and header
// menu. The form's title is part of the key, so it has to be set before this call.
void LoadColLayout(TStringExGrid* Grid, const QString& Suffix)
{
    QWidget* form = layoutForm(Grid);
    if (!form)
        return; // no parent form: no key
    Grid->LayoutKey = MakeGridLayoutKey(form->windowTitle(), Grid->Name.isEmpty() ? Grid->objectName() : Grid->Name, Suffix);
    TIniFile ini(GridLayoutFileName());
    const bool applied = ApplySavedLayout(*Grid, ini);
    // Positions are collected first and hidden in one call, so hiding one column cannot shift the
    // position of another still to be looked up.
    std::vector<int> system;
    for (int id = Grid->FixedCols(); id < Grid->ColCount(); ++id) {
        const int p = Grid->IndexOfColID(id);
        if (p < 0)
            continue;
        const TGridCol* c = Grid->GridCols()->Items(p);
        if (c->IsSystemID && !c->IsFixedVisible)
            system.push_back(p);
    }
    Grid->HideColumns(system);
    // Automatic widths are for grids without a saved layout; otherwise they would replace the
    // widths just loaded.
    if (!applied && Grid->AutoColWidth)
        Grid->AutoFitColWidths();
    QMenu* menu = Grid->HeaderMenu();
    // The lookup by object name keeps a second call for the same grid from adding the menu item
    // twice.
    if (Grid->CanHeaderMenu && menu && !Grid->LayoutKey.isEmpty()
        && !menu->findChild<QAction*>(QStringLiteral("HMenuItem10"))) {
        menu->addSeparator();
        QAction* a = menu->addAction(QStringLiteral("自定义"));
        a->setObjectName(QStringLiteral("HMenuItem10"));
        a->setParent(menu);
        QObject::connect(a, &QAction::triggered, Grid, [Grid, a] { Grid->HeaderMenuClick(a); });
    }
    // The columns may have moved or changed width, so an open editor could now stand over the
    // wrong cell.
    if (Grid->InplaceEditor())
        Grid->InplaceEditor()->hide();
}

void ShowColCustomDialog(TStringExGrid* Grid)
{
    if (Grid->LayoutKey.isEmpty())
        return;
    TfrmGridCustom dlg(Grid, Grid);
    dlg.LoadColumns();
    seam::askModal({QStringLiteral("TfrmGridCustom"), dlg.windowTitle(), QString(), QString(), QString(), {}},
                   [&]() -> QVariant { return dlg.exec(); });
    // After a restore the grid's later saves are blocked, so they cannot overwrite the defaults
    // that the dialog has written.
    Grid->NoLayoutSave = dlg.Restored;
    if (!dlg.Restored)
        Grid->LayoutChanged = true;
}

// ---------------------------------------------------------------- the column dialog

namespace {
// Column IDs of the dialog's own grid. The captions and widths in the constructor follow this
// order, and the column count of 6 has to match it.
enum { cSeq = 0, cDefault = 1, cUser = 2, cShow = 3, cId = 4, cFixed = 5 };
}

// Builds the dialog without data; LoadColumns must run before it is shown. Grid is the grid being
// customised, while m_custom lists its columns one per row.
TfrmGridCustom::TfrmGridCustom(TStringExGrid* Grid, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog), m_grid(Grid)
{
    setObjectName(QStringLiteral("frmGridCustom"));
    setWindowTitle(QStringLiteral("自定义表格列"));
    m_custom = new TStringExGrid(this);
    m_custom->setObjectName(QStringLiteral("CustomGrid"));
    m_custom->Name = QStringLiteral("CustomGrid");
    m_custom->SetColCount(6);
    m_custom->SetFixedCols(1);
    m_custom->SetCtl3DThickNess(1);
    m_custom->SetColor(palette().color(QPalette::Base));
    m_custom->SetDrawZebra(false);
    m_custom->SetOptions(m_custom->Options() | goEditing);
    const QStringList captions{QStringLiteral("序列"), QStringLiteral("默认名称"), QStringLiteral("用户名称"),
                               QStringLiteral("显示"), QStringLiteral("列名"), QStringLiteral("固定列")};
    const int widths[] = {40, 140, 140, 50, 50, 50};
    for (int i = 0; i < 6; ++i) {
        TGridCol* c = m_custom->GridCols()->Items(i);
        c->SetCaption(captions[i]);
        // LoadColumns hides the ID and fixed columns by these names, GridCol4 and GridCol5.
        c->ColName = QStringLiteral("GridCol") + QString::number(i);
        m_custom->SetColWidths(i, widths[i]);
        c->Width = widths[i];
    }
    m_custom->GridCols()->Items(cSeq)->SetReadOnly(true);
    m_custom->GridCols()->Items(cDefault)->SetReadOnly(true);
    m_custom->GridCols()->Items(cShow)->SetControlType(ctCheck);
    m_custom->GridCols()->Items(cShow)->Alignment = taCenter;
    m_custom->SetColColor(cDefault, palette().color(QPalette::Button));
    m_custom->OnSelectCell = [this](int c, int r, bool& can) { CustomGridSelectCell(c, r, can); };

    auto button = [this](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // In a QDialog, push buttons are auto-default and Enter would press one of them, even
        // while a name is being edited in the grid.
        b->setAutoDefault(false);
        return b;
    };
    auto* sbRevert = button(QStringLiteral("sbRevert"), QStringLiteral("恢复配置"));
    auto* sbAllName = button(QStringLiteral("sbAllName"), QStringLiteral("默认名称"));
    auto* sbAllVisible = button(QStringLiteral("sbAllVisible"), QStringLiteral("全部显示"));
    auto* sbAllNoVisible = button(QStringLiteral("sbAllNoVisible"), QStringLiteral("最少显示"));
    auto* sbSave = button(QStringLiteral("sbSave"), QStringLiteral("保　存(&S)"));
    auto* sbClose = button(QStringLiteral("sbClose"), QStringLiteral("取　消(&C)"));
    auto* sbUp = button(QStringLiteral("sbUp"), QStringLiteral("上 移"));
    auto* sbDown = button(QStringLiteral("sbDown"), QStringLiteral("下 移"));
    sbUp->setVisible(false);
    sbDown->setVisible(false);
    m_setup = new QComboBox(this);
    m_setup->setObjectName(QStringLiteral("cbxColSetup"));
    // The index of a style here is the LayoutNo of the grid, so five entries match the range 0 to
    // 4 used when loading.
    m_setup->addItems({QStringLiteral("样式 一"), QStringLiteral("样式 二"), QStringLiteral("样式 三"),
                       QStringLiteral("样式 四"), QStringLiteral("样式 五")});
    connect(sbRevert, &QPushButton::clicked, this, &TfrmGridCustom::sbRevertClick);
    connect(sbAllName, &QPushButton::clicked, this, &TfrmGridCustom::sbAllNameClick);
    connect(sbAllVisible, &QPushButton::clicked, this, &TfrmGridCustom::sbAllVisibleClick);
    connect(sbAllNoVisible, &QPushButton::clicked, this, &TfrmGridCustom::sbAllNoVisibleClick);
    connect(sbSave, &QPushButton::clicked, this, [this] { sbSaveClick(); });
    connect(sbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(sbUp, &QPushButton::clicked, this, &TfrmGridCustom::sbUpClick);
    connect(sbDown, &QPushButton::clicked, this, &TfrmGridCustom::sbDownClick);
    // The activated signal comes only from a choice by the user. When LoadColumns sets the index
    // in code, the style is not read from the file again.
    connect(m_setup, &QComboBox::activated, this, [this](int) { cbxColSetupChange(); });

    auto* side = new QVBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(m_setup), static_cast<QWidget*>(sbRevert), static_cast<QWidget*>(sbAllName),
                       static_cast<QWidget*>(sbAllVisible), static_cast<QWidget*>(sbAllNoVisible),
                       static_cast<QWidget*>(sbUp), static_cast<QWidget*>(sbDown)})
        side->addWidget(w);
    side->addStretch();
    side->addWidget(sbSave);
    side->addWidget(sbClose);
    auto* top = new QHBoxLayout(this);
    top->addWidget(m_custom, 1);
    top->addLayout(side);
    resize(560, 380);
}

// Position 0 is left out, as are system columns. LoadColumns takes the result as a first row count
// and adds rows if it finds more.
int TfrmGridCustom::CountColumns() const
{
    int n = 0;
    for (int p = 1; p < m_grid->ColCount(); ++p)
        if (!m_grid->GridCols()->Items(p)->IsSystemID)
            ++n;
    return n;
}

// Fills the rows from the grid as it stands now, not from the file. System columns are left out,
// so the user cannot rename or show them.
void TfrmGridCustom::LoadColumns()
{
    Restored = false;
    m_custom->HideColumnByName(QStringLiteral("GridCol4"));
    m_custom->HideColumnByName(QStringLiteral("GridCol5"));
    m_setup->setCurrentIndex(qBound(0, m_grid->LayoutNo, 4));
    m_custom->SetRowCount(1 + CountColumns());
    m_custom->ClearData();
    int row = 1;
    for (int id = m_grid->PrintFixCols; id < m_grid->ColCount(); ++id) {
        const int p = m_grid->IndexOfColID(id);
        if (p < 0)
            continue;
        const TGridCol* c = m_grid->GridCols()->Items(p);
        if (c->IsSystemID)
            continue;
        if (row >= m_custom->RowCount())
            m_custom->SetRowCount(row + 1);
        // A column whose caption was never replaced has no default caption, and its present
        // caption serves as the default name.
        m_custom->SetCellByColID(cDefault, row, c->DefaultCaption.isEmpty() ? c->Caption() : c->DefaultCaption);
        m_custom->SetCellByColID(cUser, row, c->Caption());
        m_custom->SetCellByColID(cId, row, QString::number(id));
        m_custom->SetCellByColID(cShow, row, m_grid->ColWidths(p) == -1 ? QStringLiteral("0") : QStringLiteral("1"));
        m_custom->SetCellByColID(cFixed, row, c->IsFixedVisible ? QStringLiteral("1") : QStringLiteral("0"));
        ++row;
    }
    // Rows in column ID order, numbered 1, 2, ...
    std::vector<std::pair<int, QStringList>> rows;
    // All rows are copied before being written back in sorted order, since writing in place would
    // overwrite rows not yet read. Rows without an ID sort last through INT_MAX.
    for (int r = 1; r < m_custom->RowCount(); ++r) {
        QStringList cells;
        for (int id = 0; id < 6; ++id)
            cells << m_custom->GetCellByColID(id, r);
        rows.emplace_back(cells[cId].isEmpty() ? INT_MAX : cells[cId].toInt(), cells);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int r = 1; r < m_custom->RowCount(); ++r) {
        const QStringList& cells = rows[size_t(r - 1)].second;
        for (int id = 0; id < 6; ++id)
            m_custom->SetCellByColID(id, r, cells[id]);
        m_custom->SetCellByColID(cSeq, r, QString::number(r));
    }
    m_custom->FocusCell(m_custom->IndexOfColID(cUser), 1, true);
}

// Sets the read-only state of the whole dialog grid for the cell being entered, because for the
// show column it depends on the row and not just on the column.
void TfrmGridCustom::CustomGridSelectCell(int ACol, int ARow, bool& CanSelect)
{
    Q_UNUSED(CanSelect);
    const TGridCol* c = ACol >= 0 && ACol < m_custom->GridCols()->Count() ? m_custom->GridCols()->Items(ACol) : nullptr;
    if (!c)
        return;
    bool readOnly = c->ReadOnly();
    // In the first three styles, indexes 0 to 2, the show box of a fixed column is locked. In the
    // fourth and fifth it can be changed.
    if (c->ColIndex == cShow && m_setup->currentIndex() < 3)
        readOnly = m_custom->GetCellByColID(cFixed, ARow) == QLatin1String("1");
    else if (c->ColIndex == cShow)
        readOnly = false;
    m_custom->SetReadOnly(readOnly);
}

void TfrmGridCustom::sbAllNameClick()
{
    for (int r = 1; r < m_custom->RowCount(); ++r)
        m_custom->SetCellByColID(cUser, r, m_custom->GetCellByColID(cDefault, r));
}

void TfrmGridCustom::sbAllVisibleClick()
{
    for (int r = 1; r < m_custom->RowCount(); ++r)
        m_custom->SetCellByColID(cShow, r, QStringLiteral("1"));
}

// Starts at row 2, so the first column keeps its state, and fixed columns are left alone as well.
void TfrmGridCustom::sbAllNoVisibleClick()
{
    for (int r = 2; r < m_custom->RowCount(); ++r)
        if (m_custom->GetCellByColID(cFixed, r) == QLatin1String("0"))
            m_custom->SetCellByColID(cShow, r, QStringLiteral("0"));
}

// Compares IDs as text, the form in which LoadColumns stores them. Returns -1 when no row has the
// ID.
int TfrmGridCustom::rowOfId(int ID) const
{
    for (int r = 1; r < m_custom->RowCount(); ++r)
        if (m_custom->GetCellByColID(cId, r) == QString::number(ID))
            return r;
    return -1;
}

// The dialog's counterpart of ReadLayoutList: it puts the saved items into the rows and leaves the
// real grid untouched. The lkIndex list must come first here too, to fill Table with IDs.
void TfrmGridCustom::ApplyLayoutList(TLayoutListKind Kind, const QString& List, std::vector<int>& Table)
{
    const QStringList items = SplitLayoutList(List);
    for (int i = 0; i < items.size() && i < int(Table.size()); ++i) {
        if (Kind == lkIndex) {
            bool ok = false;
            const int id = items[i].trimmed().toInt(&ok);
            // An unreadable ID becomes -1, and the check below skips it together with ID 0.
            Table[size_t(i)] = ok ? id : -1;
            continue;
        }
        if (Table[size_t(i)] <= 0)
            continue;
        const int r = rowOfId(Table[size_t(i)]);
        if (r < 0)
            continue;
        m_custom->SetCellByColID(Kind == lkCaption ? cUser : cShow, r, items[i]);
    }
}

// Shows the style picked in the list. The rows are first reset to default names and all shown, so
// a style without a fitting saved section appears with the defaults and nothing remains of the
// style shown before.
void TfrmGridCustom::cbxColSetupChange()
{
    sbAllNameClick();
    sbAllVisibleClick();
    TIniFile ini(GridLayoutFileName());
    const QString section = sectionOf(m_grid->LayoutKey, m_setup->currentIndex());
    const int count = ini.ReadInteger(section, QStringLiteral("ColCount"), 0);
    if (count <= 0 || count != m_grid->ColCount())
        return;
    std::vector<int> table(size_t(count), 0);
    ApplyLayoutList(lkIndex, ini.ReadString(section, QStringLiteral("ColIndex"), QString()), table);
    ApplyLayoutList(lkCaption, ini.ReadString(section, QStringLiteral("ColCaption"), QString()), table);
    ApplyLayoutList(lkVisible, ini.ReadString(section, QStringLiteral("ColVisibe"), QString()), table);
}

// Transfers the rows to the grid, saves the layout and closes the dialog. Returns false and stays
// open if no column would be visible. If SaveColLayout throws, accept is not reached.
bool TfrmGridCustom::sbSaveClick()
{
    bool any = false;
    for (int r = 1; r < m_custom->RowCount(); ++r)
        any = any || m_custom->GetCellByColID(cShow, r) == QLatin1String("1");
    if (!any) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("至少显示一列，不能所有列都隐藏！"), QStringLiteral("myok"));
        return false;
    }
    m_grid->BeginUpdate();
    for (int r = 1; r < m_custom->RowCount(); ++r) {
        bool ok = false;
        const int id = m_custom->GetCellByColID(cId, r).toInt(&ok);
        // Rows are matched to grid columns by ID, because positions may change while columns are
        // hidden and shown in this loop.
        const int p = ok ? m_grid->IndexOfColID(id) : -1;
        if (p < 0)
            continue;
        m_grid->GridCols()->Items(p)->SetCaption(m_custom->GetCellByColID(cUser, r));
        if (m_custom->GetCellByColID(cShow, r) == QLatin1String("0"))
            m_grid->HideColumn(p);
        else
            m_grid->ShowColumn(p);
    }
    if (Restored) {
        // Visible columns back in ascending ID order.
        for (int p = 0; p + 1 < m_grid->ColCount() && m_grid->ColWidths(p) >= 0; ++p) {
            const int id = m_grid->GridCols()->Items(p)->ColIndex;
            int best = -1;
            for (int q = p + 1; q < m_grid->ColCount(); ++q) {
                const int qid = m_grid->GridCols()->Items(q)->ColIndex;
                if (m_grid->ColWidths(q) >= 0 && qid > id && (best < 0 || qid < m_grid->GridCols()->Items(best)->ColIndex))
                    best = q;
            }
            if (best > p + 1)
                m_grid->MoveColumn(best, p + 1);
        }
    }
    m_grid->EndUpdate();
    m_grid->AutoFitColWidths();
    // Must be set before the save, since the style number is part of the section name.
    m_grid->LayoutNo = m_setup->currentIndex();
    SaveColLayout(*m_grid);
    accept();
    return true;
}

// Brings the chosen style back to the defaults after a confirmation. The other styles keep their
// sections.
void TfrmGridCustom::sbRevertClick()
{
    const QString answer = ShowMsg(QStringLiteral("提示"),
                                   QStringLiteral("注意：恢复配置要退出当前窗口才能生效。\r你确认要恢复所有配置为默认配置吗？"),
                                   QStringLiteral("myokcancel"), QString(), QStringLiteral("question"));
    if (answer != QLatin1String("myok"))
        return;
    TIniFile ini(GridLayoutFileName());
    ini.EraseSection(sectionOf(m_grid->LayoutKey, m_setup->currentIndex()));
    // Set before sbSaveClick, which puts the columns back in ID order only when it sees this flag.
    // ShowColCustomDialog reads it again after the dialog has closed.
    Restored = true;
    sbAllNameClick();
    sbAllVisibleClick();
    // The grid's own save is blocked after a restore; the dialog writes the defaults itself.
    const bool block = m_grid->NoLayoutSave;
    m_grid->NoLayoutSave = false;
    sbSaveClick();
    m_grid->NoLayoutSave = block;
}

void TfrmGridCustom::sbUpClick()
{
    const int r = m_custom->Row();
    // Row 0 is the header, so row 1 is the highest place a row can take.
    if (r > 1)
        m_custom->MoveRow(r, r - 1);
}

void TfrmGridCustom::sbDownClick()
{
    const int r = m_custom->Row();
    if (r + 1 < m_custom->RowCount())
        m_custom->MoveRow(r, r + 1);
}
