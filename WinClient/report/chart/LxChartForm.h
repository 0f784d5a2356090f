#pragma once
// The chart cell's settings dialog ("图表设置"): the chart type, the display options and the mark
// style on page "类型", and the data definition (the data list, the label and value
// expressions, the N largest values and the label of the rest) on page "数据". It edits one
// chart cell; the caller runs it modally and applies it on OK.
#include <QDialog>
#include <functional>

class TLxChart;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QTabWidget;
class QToolButton;

class TLxChartForm : public QDialog
{
public:
    explicit TLxChartForm(QWidget* parent = nullptr);

    // The expression builder (starting text; the expression or empty) behind the "..." of E1 and
    // E2, and the data-list picker (the list or empty) behind that of E5.
    std::function<QString(const QString&)> EditExpression;
    std::function<QString()> PickDataList;

    // Shows the cell's settings, page "类型" first.
    void LoadFrom(const TLxChart& cell);
    // Whether E3 holds a whole number (checked before OK closes the dialog).
    bool TopCountValid() const;
    // Writes the settings back to the cell and rebuilds its chart: the data is collected again
    // when the list or an expression changed, or when none was collected yet. False (and the
    // cell unchanged) when E3 is not a whole number.
    bool ApplyTo(TLxChart& cell) const;

    QTabWidget* Pages;
    QToolButton* SB[6];   // line, area, point, bar, horizontal bar, pie
    QButtonGroup *TypeGroup, *MarkGroup;
    QCheckBox *cb3D, *cbSingle, *cbLegend, *cbAxis, *cbMarks, *cbMultiColor;
    QLineEdit *E1, *E2, *E3, *E4, *E5;
    QToolButton *BtnE1, *BtnE2, *BtnE5;
};
