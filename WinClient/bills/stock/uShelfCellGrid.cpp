/*
 * Shows blocks of shelf cells in a scroll area, with labels as children of the cells, and reports
 * clicks and double clicks through the grid. A cell's Index is its position in Cells, and
 * selection and labelling rely on that. Larger fills run between BeginBuild and EndBuild, which
 * size the content once and leave cells far from the viewport hidden; scrolling and resizing
 * reveal them later. FreeCells empties the grid before a new fill.
 */
#include "uShelfCellGrid.h"
#include "uShelfCellRules.h"
#include <QLabel>
#include <QFontMetrics>
#include <QMouseEvent>

void TShelfCell::mousePressEvent(QMouseEvent* e)
{
    setFrameShadow(QFrame::Sunken);
    QFrame::mousePressEvent(e);
}

// Qt delivers the release to the widget that took the press, even when the pointer has left it, so
// the position is tested and dragging off the cell cancels the click. The cell is still used after
// CellClicked returns, so a directly connected slot must not free the cells.
void TShelfCell::mouseReleaseEvent(QMouseEvent* e)
{
    setFrameShadow(QFrame::Raised);
    if (rect().contains(e->position().toPoint()))
        Grid->CellClicked(this);
    QFrame::mouseReleaseEvent(e);
}

void TShelfCell::mouseDoubleClickEvent(QMouseEvent* e)
{
    // childAt gives null on the bare surface; the cell then names itself as the source.
    QWidget* source = childAt(e->position().toPoint());
    Grid->CellDoubleClicked(this, source ? source : this);
    e->accept();
}

// Cells take focus on a click, so moving to another one raises this frame again even if no release
// arrived here.
void TShelfCell::focusOutEvent(QFocusEvent* e)
{
    setFrameShadow(QFrame::Raised);
    QFrame::focusOutEvent(e);
}

namespace {

// A ware label passes its clicks to its cell and says which control was double-clicked.
class TWareLabelWidget : public QLabel
{
public:
    TWareLabelWidget(const QString& Caption, TShelfCell* Cell) : QLabel(Caption, Cell), m_cell(Cell) {}

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Accepting keeps the event from travelling on to the parent cell, which would report the
        // same click again.
        m_cell->Grid->CellClicked(m_cell);
        e->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        m_cell->Grid->CellDoubleClicked(m_cell, this);
        e->accept();
    }

private:
    TShelfCell* m_cell;
};

// Only these two roles are set; the others still come from the parent. Labels without a palette of
// their own inherit the white text this way.
QPalette cellPalette(const QColor& back)
{
    QPalette p;
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, Qt::white);
    return p;
}

} // namespace

TShelfCellGrid::TShelfCellGrid(QWidget* Parent) : QScrollArea(Parent)
{
    setObjectName(QStringLiteral("ParentScrollBox"));
    setFrameShape(QFrame::NoFrame);
    Content = new QWidget(this);
    Content->setObjectName(QStringLiteral("ParentScrollBoxContent"));
    Content->resize(0, 0);
    Content->setPalette(cellPalette(DesktopColor()));   // the plain cells' colours, inherited
    setWidget(Content);
    // The scroll area must not stretch the content: its size is set here from the cells' extent,
    // and the scroll ranges follow from it.
    setWidgetResizable(false);
}

QColor TShelfCellGrid::DesktopColor()
{
    return QColor(0x3A, 0x6E, 0xA5);
}

QColor TShelfCellGrid::TakenColor()
{
    return QColor(0x80, 0x80, 0x80);
}

void TShelfCellGrid::paint(TShelfCell* Cell, bool IsSelected)
{
    // A plain cell takes the content's palette by inheritance: thousands of cells are built per
    // view, and a palette set on each was a seventh of the build. Only a taken or selected cell
    // carries its own.
    static const QPalette taken = cellPalette(TakenColor()), selected = cellPalette(QColor(Qt::blue));
    // Selection wins over the taken colour, and a taken cell that loses the selection turns grey
    // again. An empty palette clears the cell's own one and so restores inheritance; the attribute
    // test spares cells that never had one.
    if (IsSelected || Cell->Taken)
        Cell->setPalette(IsSelected ? selected : taken);
    else if (Cell->testAttribute(Qt::WA_SetPalette))
        Cell->setPalette(QPalette());
}

// QRect's right() and bottom() name the last pixel inside, hence the + 1: a cell at x 10 and 50
// wide has right() 59 and needs 60. The extent only grows until FreeCells resets it.
void TShelfCellGrid::growContent(const QRect& R)
{
    m_extent = m_extent.expandedTo(QSize(R.right() + 1, R.bottom() + 1));
    if (!m_building && m_extent != Content->size())
        Content->resize(m_extent);
}

void TShelfCellGrid::showChild(QWidget* W)
{
    // While building, the hidden content shows its children all at once at the end.
    if (!m_building)
        W->show();
}

// Builds may nest; only the outermost hides the content and notes where its new cells begin. Each
// call needs its EndBuild, or the content stays hidden.
void TShelfCellGrid::BeginBuild()
{
    if (m_building++ == 0) {
        Content->hide();
        m_firstOfBuild = int(Cells.size());
    }
}

void TShelfCellGrid::EndBuild()
{
    // A call without a matching BeginBuild is ignored, and the counter cannot fall below zero.
    if (m_building == 0 || --m_building > 0)
        return;
    if (m_extent != Content->size())
        Content->resize(m_extent);
    // The cells out of sight wait hidden: the content shows only those in sight.
    const QRect seen = sight();
    for (int i = m_firstOfBuild; i < Cells.size(); ++i)
        if (TShelfCell* c = Cells.at(i); !c->geometry().intersects(seen)) {
            // An explicit hide survives the parent's show(), so these cells stay hidden when the
            // content appears. It must therefore come before that call.
            c->hide();
            ++m_outOfSight;
        }
    Content->show();
}

// The visible part in content coordinates, widened by the margin so that cells are ready shortly
// before they scroll in. Scrolled down by 300 with a viewport 600 high, Content is at y -300 and
// the result covers y 180 to 1020.
QRect TShelfCellGrid::sight() const
{
    constexpr int kMargin = 120;
    return QRect(-Content->pos(), viewport()->size()).adjusted(-kMargin, -kMargin, kMargin, kMargin);
}

void TShelfCellGrid::showInSight()
{
    // The counter saves walking through all cells on each scroll once none is waiting. During a
    // build the new cells are not counted yet, so revealing them here would upset it.
    if (m_outOfSight == 0 || m_building)
        return;
    const QRect seen = sight();
    for (TShelfCell* c : std::as_const(Cells))
        if (c->isHidden() && c->geometry().intersects(seen)) {
            c->show();
            --m_outOfSight;
        }
}

void TShelfCellGrid::scrollContentsBy(int Dx, int Dy)
{
    // The base class moves the content first; sight() reads that new position.
    QScrollArea::scrollContentsBy(Dx, Dy);
    showInSight();
}

void TShelfCellGrid::resizeEvent(QResizeEvent* E)
{
    // The viewport must have its new size before sight() is asked.
    QScrollArea::resizeEvent(E);
    showInSight();
}

// Adds one block after the existing cells and returns the index of its first cell. With 12 cells
// present, 2 rows by 3 columns get indices 12 to 17 and the result is 12. An empty block adds
// nothing and returns the index the next cell would get.
int TShelfCellGrid::AddCells(int Rows, int Columns, const QString& StoreID, TNaming Naming, int BlockOffset)
{
    const int first = int(Cells.size());
    if (Rows <= 0 || Columns <= 0)
        return first;
    const int size = shelf::CellSize(Rows, Columns);

    // k counts inside the block and drives row, column and place; Index counts across all blocks.
    for (int k = 0; k < Rows * Columns; ++k) {
        auto* cell = new TShelfCell(this, Content);
        cell->Index = first + k;
        cell->Column = shelf::CellColumn(k, Columns);
        cell->Row = shelf::CellRow(k, Columns);
        cell->StoreID = StoreID;
        // Without this a child widget does not paint its palette's background, and the cell
        // colours would not show.
        cell->setAutoFillBackground(true);
        cell->setFrameStyle(QFrame::Panel | QFrame::Raised);   // one style change, not two
        cell->setFocusPolicy(Qt::ClickFocus);
        cell->setGeometry(shelf::CellRect(k, Rows, Columns, BlockOffset));
        if (Naming == TNaming::Setup) {
            cell->setObjectName(shelf::SetupCellName(cell->Index));
            cell->setToolTip(shelf::SetupCellHint(cell->Column, cell->Row));
            auto* label = new QLabel(shelf::SetupLabelCaption(cell->Column, cell->Row), cell);
            label->setObjectName(shelf::SetupLabelName(cell->Index));
            QFont f = label->font();
            // The caption scales with the cell: size 60 gives 12 points.
            f.setPointSize(size / 5);
            label->setFont(f);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);   // white from the cell's palette
            label->setGeometry(3, 2, size, label->sizeHint().height());
            Labels.append(label);
        } else {
            cell->setObjectName(shelf::ViewCellName(cell->Index, StoreID));
            cell->setToolTip(shelf::ViewCellHint(cell->Column, cell->Row));
        }
        paint(cell, false);
        showChild(cell);
        Cells.append(cell);
        growContent(cell->geometry());
    }
    return first;
}

// Puts a label on an existing cell; an index outside Cells is ignored. The first label is larger
// and starts further left than those after it.
void TShelfCellGrid::AddWareLabel(bool First, int CellIndex, const QString& Caption, const QString& Hint)
{
    if (CellIndex < 0 || CellIndex >= Cells.size())
        return;
    TShelfCell* cell = Cells.at(CellIndex);
    auto* label = new TWareLabelWidget(Caption, cell);
    label->setObjectName(shelf::WareLabelName(First, CellIndex, cell->StoreID, int(Labels.size())));
    label->setToolTip(Hint);   // white from the cell's palette
    // One font and its line height per size, kept for the many labels of a view.
    const int points = std::max(1, cell->height() / (First ? 4 : 6));
    // The point size is the key: a cell 60 high uses 15 for its first label and 10 for the others,
    // so cells of equal height share two entries.
    if (!m_fonts.contains(points)) {
        QFont f = label->font();
        f.setPointSize(points);
        m_fonts.insert(points, {f, QFontMetrics(f).height()});
    }
    const auto& [font, h] = m_fonts[points];
    label->setFont(font);
    int top = 2;
    // A second label goes below the first: if that is 20 high, it starts at 22. Only the last
    // label added is looked at, so both must be added in succession.
    if (!First && !Labels.isEmpty() && Labels.last()->parentWidget() == cell)
        top = Labels.last()->height() + 2;
    label->setGeometry(First ? 2 : 8, top, cell->width(), h);
    showChild(label);
    Labels.append(label);
}

// Pointers to cells or labels held elsewhere are dead after this. Both lists, the selection and
// the hidden count are reset together, since each refers to the deleted cells.
void TShelfCellGrid::FreeCells()
{
    for (TShelfCell* c : Cells)
        delete c;   // the labels go with their cells
    Cells.clear();
    Labels.clear();
    Selected = -1;
    m_outOfSight = 0;
    m_extent = QSize();
    Content->resize(0, 0);
}

void TShelfCellGrid::CellClicked(TShelfCell* Cell)
{
    // Selection comes before the signal, so slots already find the clicked cell in Selected.
    Select(Cell->Index);
    emit cellClicked(Cell);
}

// Repaints at most two cells: going from 4 to 9 gives cell 4 its plain or taken look back and
// colours cell 9. The bounds checks cover the state with nothing selected, -1.
void TShelfCellGrid::Select(int Index)
{
    if (Selected >= 0 && Selected < Cells.size() && Selected != Index)
        paint(Cells.at(Selected), false);
    if (Index >= 0 && Index < Cells.size()) {
        paint(Cells.at(Index), true);
        Selected = Index;
    }
}
