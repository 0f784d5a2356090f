#pragma once
// The ageing analysis: `TfrmEditAccountYearAnalyse` ("账龄分析") picks the partners, edits the
// brackets (kept on the server for the company) and the cut-off date; `TfrmQueryAccountYearRep`
// spreads each partner's open receivables (or payables) over the brackets, with the opening
// column, row and column totals and each column's share.
#include "uBaseForm.h"
#include "uBaseQueryForm.h"
#include <QDate>

class QDateEdit;
class QPushButton;
class QTableWidget;

class TfrmEditAccountYearAnalyse : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditAccountYearAnalyse(QChar Kind, QWidget* Parent = nullptr);
    QChar Kind;
    QDateEdit* Date1;
    QTableWidget *gridTitle, *gridUnit;
    QPushButton *bbSelect, *bbDel, *bbClear, *bbYes, *bbNo;

    // The company's brackets, or the defaults when fewer than the grid's rows come back.
    void LoadBrackets();
    // Recomputes the titles after a change of days; false (and the range message) on an overflow.
    bool RecomputeTitles();
    // Appends the leaf partners under `Prefix` (all for an empty prefix).
    void AddPartners(const QString& Prefix);
    void SelectPartners();
    void DeleteRow();
    void ClearRows();
    void UpdateButtons();
    QString PartnerIds() const;
    // Stores the brackets as one save group and opens the report; false when nothing was chosen
    // or the brackets were refused (nothing stored).
    bool Confirm();

private:
    bool m_filling = false;
};

class TfrmQueryAccountYearRep : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryAccountYearRep();
    QChar Kind = QLatin1Char('R');
    QString EndDate, PartnerIds;
    QList<QPair<QString, QString>> Intervals;
    int BracketCount = 0;
    bool SetupColumns();
    void FillAmounts();

protected:
    bool event(QEvent* e) override;
};

void ShowAccountYearAnalyse(QChar Kind);
void ShowQueryAccountYearRep(int Module, QChar Kind, const QString& EndDate, const QString& PartnerIndexIDs);
