#pragma once
// `TfrmQueryRetailAfterStat` ("零售统计"): the retail sales of a date range summed by the server
// (QueryRetailStat) by ware class and ware ('P'), by department ('D'), by day ('S') or, before a
// retail closing, per ware and store beside the stock ('Y', "预结存统计"), laid out per mode
// in the query base's grid.
#include "uBaseQueryForm.h"

class QComboBox;
class QLabel;
class QToolButton;

class TfrmQueryRetailAfterStat : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryRetailAfterStat(int RightID, QChar Mode, const QString& FirstDate, const QString& LastDate, const QString& Extra);

    int RightID;
    QChar Mode;
    QString DateFrom, DateTo, ExtraFilter;
    QString StatFilterID1 = QStringLiteral("00000"), StatFilterID2 = QStringLiteral("00000"), StatFilterID3 = QStringLiteral("00000"),
            StatFilterID4 = QStringLiteral("00000");

    void AddIndustryColumns() override;
    bool CanShow() override;
    bool LoadData() override;
    void ApplyFilter() override;
    void AfterFillRow(int Row, const QString& UnitName, double UnitRate) override;
    void GetCellText(int Col, int Row, const QString& UnitName, double UnitRate, const QString& Value, bool& Handled) override;
    void OpenDetail() override;
    bool CanDrillDown() override;
    void TreeDown() override;

    void tbDateClick();

    QLabel* lblFilter;
    QComboBox* cbxFilter;     // 'Y': 全部 / 缺货商品
    QLabel* lblQtyFilter;
    QComboBox* cbxQtyFilter;  // 数量过滤
    QToolButton *sbShort, *sbAll; // 'Y' legend: 库存不足 / 全部商品

private:
    bool rowHasName() const;
    QString linkCell(int Col) const;
    int scarcityColumn() const;
};

// Opens the statistics of the mode; the dates are asked when either is empty. Cancelling the
// dates or a failed first load closes the form.
void ShowRetailAfterStat(int RightID, QChar Mode, const QString& FirstDate, const QString& LastDate, const QString& Extra);
