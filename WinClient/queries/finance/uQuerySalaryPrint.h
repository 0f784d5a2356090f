#pragma once
// `TfrmQuerySalaryPrint` ("工资条打印"): the stored salary months read back in three kinds:
// 1 "打印工资条" (one month per staff member), 2 "工资发放表" (a range of months per staff member)
// and 3 "工资汇总表" (a range by department). Kinds 1 and 2 walk the staff tree with class rows
// summing their members; the grid prints and exports through the query base.
// `TfrmQueryPersonalFrameAnalysis` ("人员结构分析"): active staff per education level, as a
// table or a pie.
#include "uBaseQueryForm.h"
#include "uSalaryRules.h"
#include <memory>

class QComboBox;
class QLabel;
class TClientDataSet;
class TStringExGridCore;

namespace QtCharts {}
class QChartView;
class QPieSeries;

class TfrmQuerySalaryPrint : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQuerySalaryPrint();
    ~TfrmQuerySalaryPrint() override;

    int Kind = 1;
    QString Year, Month, ToYear, ToMonth;
    salaryrules::TSalaryColumns Cols;
    salaryrules::TStaffLevels Levels;
    std::unique_ptr<TStringExGridCore> PoolGrid;
    TClientDataSet* BasicDataSet;
    QComboBox* cbxShowType;
    QLabel* lblShowType;

    void BuildColumns(int Kind);
    bool LoadData(int Kind);
    void ShowLevel(const QString& NodeID, bool ListMode);
    void LevelUp();
    void tbListClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void enterRow(int Row);
};

bool ShowQuerySalaryPrint(int RightID, int Kind);

class TfrmQueryPersonalFrameAnalysis : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryPersonalFrameAnalysis();

    QChartView* DBChartAnalysis;
    QPieSeries* Series1;
    void LoadStructure();
    void tbGraphClick();
    void RefreshMessageHandler();

protected:
    bool event(QEvent* e) override;
};

bool ShowQueryPersonalFrameAnalysis(int RightID, const QString& Caption);
