#pragma once
// `TShelfCellGrid`: the scroll box that draws stores' shelf grids as coloured cell panels (the
// shelf setup, the graphical stock view and the cell picker of the position editor share it).
// Cells are panels in the desktop colour with white text; pressing lowers a cell's bevel, a click
// selects it (blue, the one selected before goes back). Names, hints, labels and places follow
// the rules in uShelfCellRules.
#include <QFont>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QScrollArea>
#include <functional>

class QLabel;

class TShelfCellGrid;

// A cell tells its grid of clicks directly: thousands of cells, no connection each.
class TShelfCell : public QFrame
{
public:
    TShelfCell(TShelfCellGrid* Owner, QWidget* Parent) : QFrame(Parent), Grid(Owner) {}
    TShelfCellGrid* Grid;
    int Index = 0, Column = 0, Row = 0;
    QString StoreID;
    bool Taken = false;   // held by another position (the picker's cells)

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

class TShelfCellGrid : public QScrollArea
{
    Q_OBJECT
public:
    enum class TNaming { Setup, View };
    explicit TShelfCellGrid(QWidget* Parent = nullptr);

    // Adds a store's Rows x Columns cells below `BlockOffset`; returns the index of its first cell.
    int AddCells(int Rows, int Columns, const QString& StoreID, TNaming Naming, int BlockOffset = 0);
    // The stock view's ware labels of one store (see shelf::PlaceWareLabels) on cells added before.
    void AddWareLabel(bool First, int CellIndex, const QString& Caption, const QString& Hint);
    // Around the drawing of many cells and labels: they are laid out and shown at once at the end,
    // those in sight; the others as they come in sight (showing is most of a large store's build).
    void BeginBuild();
    void EndBuild();
    // Frees every cell and label.
    void FreeCells();
    void Select(int Index);
    // A click and a double click on a cell or one of its labels.
    void CellClicked(TShelfCell* Cell);
    void CellDoubleClicked(TShelfCell* Cell, QWidget* Source) { emit cellDoubleClicked(Cell, Source); }
    // Paints a cell in its colour (after its Taken flag changed).
    void Repaint(TShelfCell* Cell) { paint(Cell, Cell->Index == Selected); }

    QList<TShelfCell*> Cells;
    QList<QLabel*> Labels;
    int Selected = -1;
    QWidget* Content;
    static QColor DesktopColor();
    static QColor TakenColor();
signals:
    void cellClicked(TShelfCell* Cell);
    // A double click on a cell or a ware label (Source: the control double-clicked).
    void cellDoubleClicked(TShelfCell* Cell, QWidget* Source);

protected:
    void scrollContentsBy(int Dx, int Dy) override;
    void resizeEvent(QResizeEvent* E) override;

private:
    void paint(TShelfCell* Cell, bool Selected);
    void growContent(const QRect& R);
    void showChild(QWidget* W);
    // The part of the content in sight, with a margin of a few cells.
    QRect sight() const;
    // Shows the built cells that came in sight (scrolled to, or a larger window).
    void showInSight();
    int m_building = 0;
    int m_firstOfBuild = 0;   // the first cell added since the build began
    int m_outOfSight = 0;     // cells built but not shown yet
    QHash<int, std::pair<QFont, int>> m_fonts;
    QSize m_extent;
};
