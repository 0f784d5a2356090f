#pragma once
// `TfrmQueryDepSaleStat` ("部门销售统计"): a period's sales, cost and profit per department, with
// a row "其他" for the sales booked to no department and each row's share of the total profit;
// one query of the posted sales gives the rows, the filter shows all, those with sales or those
// without, and a row drills down into the department's detailed account book.
#include "uBaseQueryForm.h"

class QComboBox;
class QLabel;

class TfrmQueryDepSaleStat : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryDepSaleStat();

    QString DateFrom, DateTo;
    QLabel* lblFiltrate;
    QComboBox* cbxFiltrate;

    void InitGrid() override;
    bool LoadData() override;
    void ApplyFilter() override;
    bool TryApplyFilter() override;
    bool FillGrid() override { return TryApplyFilter(); }
    void TreeDown() override {}
    void OpenDetail() override;
    // Asks the period and loads; false when the period was cancelled.
    bool Open();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

void ShowQueryDepSaleStat(int Module, const QString& FilterValue);
