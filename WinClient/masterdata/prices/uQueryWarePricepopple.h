#pragma once
// `TfrmQueryWarePricepopple` ("商品进价波动表" / "商品售价波动表"): per ware and trading partner the
// last seven posted purchase or sale prices with their minimum, maximum and average, and the seven
// prices of one row as a line chart (none for an operator who may not see purchase prices).
#include "uBaseQueryForm.h"

class QChartView;
class QLineSeries;

class TfrmQueryWarePricepopple : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQueryWarePricepopple(QChar Kind);
    enum { cCode = 1, cName, cStandard, cType, cClientCode, cClient, cPhone, cP1, cP7 = 14, cMin, cMax, cAvg, cColumns };
    int Module = 461;
    QChar Kind;
    QString WarePattern = QStringLiteral("%"), ClientPattern = QStringLiteral("%");
    QChartView* Main_Chart;
    QLineSeries* Series;

    bool LoadData() override;
    bool FillGrid() override;
    static QString PatternOf(const QString& ID);
    void tbQueryClick();
    // "图形" / "表格".
    void tbGraphClick();
    void DrawChart(int Row);
    bool ChartShown() const;

private:
    bool m_loaded = false;
};

TfrmQueryWarePricepopple* ShowWarePriceFluctuation(int Module, QChar Kind, const QString& WareID);
