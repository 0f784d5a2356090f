/*
 * Draws the label and value texts of a chart cell as a Qt Charts picture. LxInstallChartRenderer
 * puts render into the LxChartRenderer hook, so it has to run before a cell can be drawn through
 * that hook. A call builds a chart in a scene of its own, paints it into an image and drops both,
 * so nothing is kept between calls. The value texts become numbers through TLxChart::ParseNumber
 * in all branches.
 */
#include "LxChartRenderer.h"
#include "LxCells.h"
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QScatterSeries>
#include <QValueAxis>

namespace {

// Makes the text of a pie slice. The percentage is rounded to a whole number, so 10 of 60 gives
// "17%"; with a total of 0 it is empty, which avoids the division.
QString markText(const TLxChart& cell, const QString& label, double value, double total)
{
    const QString v = lxvar::FloatToStr(value);
    const QString pct = total != 0 ? QString::number(value / total * 100, 'f', 0) + '%' : QString();
    switch (cell.MarkStyle()) {
    case 1: return pct;
    case 2: return label;
    case 3: return label + ' ' + pct;
    case 4: return label + ' ' + v;
    default: return v;
    }
}

QImage render(const TLxChart& cell, const QStringList& labels, const QList<QStringList>& series,
              const QStringList& names, QSize size)
{
    QGraphicsScene scene;
    auto* chart = new QChart;
    // The scene now owns the chart, and the chart owns the series and axes added to it, so they go
    // when the scene leaves this function.
    scene.addItem(chart);
    chart->setBackgroundBrush(LxColor(cell.BackColor));
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->legend()->setVisible(cell.ShowLegend());
    QFont small(LxMapFace(QStringLiteral("宋体")));
    small.setPixelSize(12);
    chart->legend()->setFont(small);
    const int type = cell.ChartType();
    QStringList seriesNames = names;
    // Missing names are padded with empty ones, which keeps seriesNames[s] in range below.
    while (seriesNames.size() < series.size())
        seriesNames << QString();
    if (type == 5) {
        auto* pie = new QPieSeries;
        // A pie shows the first series alone; without one, value(0) gives an empty list and the
        // pie has no slices.
        const QStringList& values = series.value(0);
        double total = 0;
        // The total is needed in full before the first slice can state its percentage.
        for (const QString& v : values)
            total += TLxChart::ParseNumber(v);
        for (int i = 0; i < values.size(); ++i) {
            const double v = TLxChart::ParseNumber(values[i]);
            QPieSlice* s = pie->append(labels.value(i), v);
            s->setLabelVisible(cell.ShowMarks());
            s->setLabel(markText(cell, labels.value(i), v, total));
            s->setLabelFont(small);
        }
        chart->addSeries(pie);
    } else if (type == 3 || type == 4) {
        QAbstractBarSeries* bars = type == 3 ? static_cast<QAbstractBarSeries*>(new QBarSeries)
                                             : static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries);
        for (int s = 0; s < series.size(); ++s) {
            auto* set = new QBarSet(seriesNames[s]);
            for (const QString& v : series[s])
                *set << TLxChart::ParseNumber(v);
            bars->append(set);
        }
        bars->setLabelsVisible(cell.ShowMarks());
        chart->addSeries(bars);
        chart->createDefaultAxes();
        if (!labels.isEmpty()) {
            auto* cat = new QBarCategoryAxis;
            cat->append(labels);
            const Qt::Alignment side = type == 3 ? Qt::AlignBottom : Qt::AlignLeft;
            // The default category axis gives way to one that carries the labels. removeAxis hands
            // the axis back to the caller, hence the delete.
            for (QAbstractAxis* a : chart->axes(type == 3 ? Qt::Horizontal : Qt::Vertical)) {
                chart->removeAxis(a);
                delete a;
            }
            // The axis must belong to the chart before a series can be attached to it.
            chart->addAxis(cat, side);
            bars->attachAxis(cat);
        }
    } else {
        for (int s = 0; s < series.size(); ++s) {
            QXYSeries* xy = type == 2 ? static_cast<QXYSeries*>(new QScatterSeries) : new QLineSeries;
            xy->setName(seriesNames[s]);
            // The x value is the position in the series, counted from 0.
            for (int i = 0; i < series[s].size(); ++i)
                xy->append(i, TLxChart::ParseNumber(series[s][i]));
            xy->setPointLabelsVisible(cell.ShowMarks());
            xy->setPointLabelsFont(small);
            if (type == 1) {
                // The line becomes the upper edge of the area, and the area is what goes into the
                // chart in its place.
                auto* area = new QAreaSeries(static_cast<QLineSeries*>(xy));
                area->setName(seriesNames[s]);
                chart->addSeries(area);
            } else {
                chart->addSeries(xy);
            }
        }
        chart->createDefaultAxes();
    }
    // Both kinds of bar chart keep their axes even when ShowAxis is off.
    for (QAbstractAxis* a : chart->axes())
        a->setVisible(cell.ShowAxis() || type == 3 || type == 4);
    // No view lays the chart out, so it gets its size here. The equal source and target rectangles
    // below then paint it one to one.
    chart->resize(size);
    QImage img(size, QImage::Format_RGB32);
    img.fill(LxColor(cell.BackColor));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    scene.render(&p, QRectF(0, 0, size.width(), size.height()), QRectF(0, 0, size.width(), size.height()));
    p.end();
    return img;
}

} // namespace

void LxInstallChartRenderer()
{
    LxChartRenderer = render;
}
