#pragma once
// What the journal and the draft list share: reading a row's link columns, the marked rows, the
// rule that only the own company's bills are changed, the automatic refresh and the commands on
// the first marked bills (comparison, statistics).
#include "uBaseQueryForm.h"
#include "uJournalRules.h"
#include <functional>
#include <initializer_list>

class QCheckBox;
class QTimer;
class TStringExGrid;

// Widens (never narrows) the columns of these ids to the widest text they hold: the layout is
// fitted while the list is still empty, to the captions, and cut dates and bill numbers.
void WidenToContent(TStringExGrid* Grid, std::initializer_list<int> ColIDs);

class TfrmBillListForm : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    // The link columns of a row's bill id and type; the client setting of the automatic refresh.
    TfrmBillListForm(int BillIDColumn, int BillTypeColumn, const QString& AutoRefreshKey);

    QString Link(int Col, int Row) const;
    int RowBillID(int Row) const { return Link(m_idCol, Row).toInt(); }
    int RowBillType(int Row) const { return Link(m_typeCol, Row).toInt(); }
    bool IsDataRow(int Row) const;
    // The marked rows with a row number, from the top; the current row when none is marked.
    QList<int> SelectedRows() const;
    // A user other than the administrator changes only the own company's bills; false (and said
    // so) when the list shows another company.
    bool CheckOwnCompany();
    // The first two marked bills into the comparison (a missing second as id 0, type 0).
    void CompareMarked(QChar Kind);
    // The marked bills' statistics; false (and said so) when nothing is marked.
    void CollectMarked(const QString& Kind);
    // Prints the marked bills one after the other (each opened in print mode and closed), with the
    // sub-mode the row gives.
    void PrintMarked(const std::function<QChar(int Row)>& SubMode);
    static void ShowItem(TTBItem* Item, const QString& Caption);
    // The server's list of bills for the conditions (the journal's call); false when the call failed.
    static bool QueryJournal(const TFilterRecord& F, const QString& Company, const QString& OrderBy, int BillType, int Kind,
                             const QString& Red, const QString& OperatorFilter, QVariant& Result);
    // Starts a fill: the grid emptied and the list's filter applied (a filter the rows refuse shows
    // them all); false when there are no rows.
    bool BeginFill();
    // The grid's keys: Enter, and Delete when given (F5 refreshes); a cell selection updates the
    // buttons.
    void WireGrid(const std::function<void()>& Enter, const std::function<void()>& Delete, const std::function<void()>& Buttons);

    QCheckBox* cbxAutoRefresh;
    QTimer* TimerAutoRefresh;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    int m_idCol, m_typeCol;
    QString m_autoKey;
};
