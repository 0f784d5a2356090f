#pragma once
// `TfrmQueryAccountSubject` ("会计科目统计表"): the statements of the account subjects by kind:
// 'A' the balance sheet as a tree, 'B' the opening balance sheet, 'C' cash and bank, 'E'
// expenses, 'G' fixed assets, 'O' other income, 'S' the profit statement, 'T' the two-sided
// balance sheet. The server works every figure (QueryAccountSubjects); the form lays the rows out
// (uQueryAccountSubjectRules) and opens a subject's book, its monthly chart and, for income and
// profit subjects, its spread over the departments.
#include "uBaseQueryForm.h"

class QComboBox;
class QLabel;

class TfrmQueryAccountSubject : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryAccountSubject();

    QChar Kind = QLatin1Char('A');
    int Module = 0;
    QString FiscalYear;
    int StartPeriod = 0, EndPeriod = 0;
    int DateMode = 0;
    QString StartText, EndText;
    QStringList RowIDs; // the subject behind each grid row (row 1 = index 0)

    QLabel *lblYear, *lblMonth, *lblMakeDate, *lblMaker;
    QComboBox* cbxNodeIndex;

    // Lays the grid out for the kind, sets the caption and the buttons.
    void Prepare(int Module, QChar Kind);
    // The current period ("Period"), the fiscal year; false when the period could not be read.
    bool ReadCurrentPeriod();
    // Asks the server and fills the grid; false (grid as it was) when the call is refused.
    bool Query();
    void UpdateLabels();

    void tbLogClick();      // 选择月
    void tbDateClick();     // 日期
    void OpenSubjectBook(); // 明细账本
    void tbCompareClick();  // 每月比较
    void tbDistributionClick(); // 部门明细
    QString RowSubject(int Row) const;

protected:
    bool event(QEvent* e) override;
};

// Creates, fills and shows the form; refused (closed) before the books are opened, but for 'B'.
void ShowQueryAccountSubject(int Module, QChar Kind);
